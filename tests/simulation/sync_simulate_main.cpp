// veltrax-sync-simulate: runs seeds of the sync simulation (sync_run.h).
//   veltrax-sync-simulate [--first SEED] [--count N]   runs N seeds from SEED
//   veltrax-sync-simulate --replay SEED               one run's rounds, events and output
// Prints each violation with its seed and the runs' totals; exit status 1
// on a violation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simulation/sync_run.h"

using veltrax::simulation::RunSyncSeed;
using veltrax::simulation::SyncRunResult;

namespace {

int Replay(uint64_t seed) {
  const SyncRunResult r = RunSyncSeed(seed, true);
  std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed),
              r.scenario.Describe().c_str());
  for (const std::string& line : r.trace) std::printf("%s\n", line.c_str());
  for (const std::string& v : r.violations) std::printf("VIOLATION: %s\n", v.c_str());
  return r.violations.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t first = 1, count = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--replay") == 0) return Replay(value);
    if (std::strcmp(argv[i], "--first") == 0) {
      first = value;
    } else if (std::strcmp(argv[i], "--count") == 0) {
      count = value;
    } else {
      std::fprintf(stderr, "usage: %s [--first SEED] [--count N] | --replay SEED\n", argv[0]);
      return 2;
    }
  }
  uint64_t violations = 0, syncs = 0, killed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t seed = first; seed < first + count; ++seed) {
    const SyncRunResult r = RunSyncSeed(seed, false);
    syncs += r.syncs;
    killed += r.killed;
    if (r.violations.empty()) continue;
    ++violations;
    std::printf("VIOLATION seed %llu: %s\n", static_cast<unsigned long long>(seed),
                r.violations.front().c_str());
    for (size_t i = 1; i < r.violations.size(); ++i) {
      std::printf("  and: %s\n", r.violations[i].c_str());
    }
    std::printf("  %s\n  replay: veltrax-sync-simulate --replay %llu\n",
                r.scenario.Describe().c_str(), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("sync runs %llu syncs %llu killed %llu seconds %.2f violations %llu\n",
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(syncs),
              static_cast<unsigned long long>(killed), seconds,
              static_cast<unsigned long long>(violations));
  return violations == 0 ? 0 : 1;
}
