// veltrax-simulate: runs seeds of the simulation and prints what happened.
//   veltrax-simulate [--first SEED] [--count N] [--digests]
//                                                 runs N seeds from SEED
//   veltrax-simulate --replay SEED                prints one run's event trace
//   veltrax-simulate --digest-text SEED           prints what went into its digest
//   veltrax-simulate --digest-file                digest lines in, a digest file out
//   veltrax-simulate --compare-digests FILE       digest lines in, compared with FILE
// Prints the runs, their real time, the final states of the rows, each run's
// cost against the reference walker ("cost SEED ROWS TIME-RATIO FRAMES-OVER"
// for the rows held to it), and for
// each violation its seed and what was wrong (with --digests, each run's
// "digest SEED HEX" too). Exit status 1 on a violation.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "handoff/worker_state.h"
#include "simulation/digest_file.h"
#include "simulation/run_digest.h"
#include "simulation/simulation_run.h"

using veltrax::simulation::RunResult;
using veltrax::simulation::RunSeed;

namespace {

const char* StateName(int32_t state) {
  switch (static_cast<veltrax::WorkerState>(state)) {
    case veltrax::WorkerState::Done:
      return "Done";
    case veltrax::WorkerState::Connecting:
      return "Connecting";
    case veltrax::WorkerState::Transferring:
      return "Transferring";
    case veltrax::WorkerState::FileOpenError:
      return "FileOpenError";
    case veltrax::WorkerState::ConnectError:
      return "ConnectError";
    case veltrax::WorkerState::TransferFailed:
      return "TransferFailed";
    case veltrax::WorkerState::HostLookupFailed:
      return "HostLookupFailed";
    case veltrax::WorkerState::NotRegistered:
      return "NotRegistered";
    case veltrax::WorkerState::WrongPassword:
      return "WrongPassword";
    case veltrax::WorkerState::Timeout:
      return "Timeout";
    case veltrax::WorkerState::CommError:
      return "CommError";
    case veltrax::WorkerState::UserStopped:
      return "UserStopped";
    default:
      return "other";
  }
}

// Parked threads of runs that could not end are left behind; past this many
// the process stops.
constexpr int kMostUnended = 10;

int Replay(uint64_t seed) {
  const RunResult r = RunSeed(seed, true);
  std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed),
              r.scenario.Describe().c_str());
  for (const std::string& line : r.trace) std::printf("%s\n", line.c_str());
  std::printf("virtual time %llu ms, %zu tasks, %llu hand-overs\n",
              static_cast<unsigned long long>(r.virtual_ms), r.tasks,
              static_cast<unsigned long long>(r.switches));
  std::printf("returned %d; rows:", r.returned);
  for (int32_t s : r.states) std::printf(" %s(%d)", StateName(s), s);
  std::printf("\n");
  for (const std::string& v : r.violations) std::printf("VIOLATION: %s\n", v.c_str());
  std::fflush(stdout);
  if (!r.ended) std::_Exit(r.violations.empty() ? 0 : 1);
  return r.violations.empty() ? 0 : 1;
}

int DigestText(uint64_t seed) {
  const RunResult r = RunSeed(seed, false, true);
  std::printf("seed %llu: digest %s\n%s", static_cast<unsigned long long>(seed),
              veltrax::simulation::DigestHex(r.digest).c_str(), r.digest_text.c_str());
  std::fflush(stdout);
  if (!r.ended) std::_Exit(0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t first = 1;
  uint64_t count = 1000;
  bool digests = false;
  if (argc == 2 && std::strcmp(argv[1], "--digest-file") == 0)
    return veltrax::simulation::WriteDigestFile(stdin, stdout);
  if (argc == 3 && std::strcmp(argv[1], "--compare-digests") == 0)
    return veltrax::simulation::CompareDigests(stdin, argv[2], stdout);
  for (int i = 1; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--digests") == 0) {
      digests = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) break;
    const uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--digest-text") == 0) {
      return DigestText(value);
    } else if (std::strcmp(argv[i], "--first") == 0) {
      first = value;
    } else if (std::strcmp(argv[i], "--count") == 0) {
      count = value;
    } else if (std::strcmp(argv[i], "--replay") == 0) {
      return Replay(value);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--first SEED] [--count N] [--digests] | --replay SEED | "
                   "--digest-text SEED | --digest-file | --compare-digests FILE\n",
                   argv[0]);
      return 2;
    }
  }
  // Waits that change nothing (simulation_run.h), to try that the digests
  // stay as they are.
  veltrax::simulation::RunOptions options;
  if (const char* idle = std::getenv("VELTRAX_SIM_IDLE_WAKE_MS"))
    options.idle_wake_ms = static_cast<uint32_t>(std::strtoul(idle, nullptr, 10));
  if (const char* spare = std::getenv("VELTRAX_SIM_SPARE_TURNS"))
    options.spare_turns = static_cast<uint32_t>(std::strtoul(spare, nullptr, 10));
  std::map<std::string, uint64_t> states;
  uint64_t violations = 0, rows = 0, due_done = 0;
  int unended = 0;
  const auto start = std::chrono::steady_clock::now();
  uint64_t runs = 0;
  for (uint64_t seed = first; seed < first + count; ++seed) {
    const auto run_start = std::chrono::steady_clock::now();
    const RunResult r = RunSeed(seed, options);
    ++runs;
    due_done += static_cast<uint64_t>(r.rows_due_done);
    if (std::getenv("VELTRAX_SIM_SLOW") != nullptr) {
      const double took =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start).count();
      if (took > 0.2) std::printf("slow seed %llu: %.2f s\n", (unsigned long long)seed, took);
    }
    for (int32_t s : r.states) {
      ++states[StateName(s)];
      ++rows;
    }
    // The run's worst row against the reference walker: its time less the
    // allowance per fault over the walker's, and its frames over the
    // walker's plus one per fault.
    double worst_ratio = 0;
    int64_t worst_excess = INT64_MIN;
    int judged = 0;
    for (const veltrax::simulation::RowCost& c : r.costs) {
      if (!c.judged) continue;
      ++judged;
      const double allowance = 1000.0 * double(c.faults_met);
      const double ratio =
          (double(c.library_ms) - allowance) / double(c.reference_ms > 0 ? c.reference_ms : 1);
      const int64_t excess =
          int64_t(c.library_frames) - int64_t(c.reference_frames) - int64_t(c.faults_met);
      worst_ratio = std::max(worst_ratio, ratio);
      worst_excess = std::max(worst_excess, excess);
    }
    if (judged > 0) {
      std::printf("cost %llu %d %.4f %lld\n", static_cast<unsigned long long>(seed), judged,
                  worst_ratio, static_cast<long long>(worst_excess));
    }
    if (digests) {
      std::printf("digest %llu %s\n", static_cast<unsigned long long>(seed),
                  veltrax::simulation::DigestHex(r.digest).c_str());
    }
    if (!r.violations.empty()) {
      ++violations;
      std::printf("VIOLATION seed %llu: %s\n", static_cast<unsigned long long>(seed),
                  r.violations.front().c_str());
      for (size_t i = 1; i < r.violations.size(); ++i)
        std::printf("  and: %s\n", r.violations[i].c_str());
      std::printf("  %s\n  replay: scripts/simulate.sh --replay %llu\n",
                  r.scenario.Describe().c_str(), static_cast<unsigned long long>(seed));
      std::fflush(stdout);
    }
    if (!r.ended && ++unended >= kMostUnended) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("runs %llu seconds %.2f violations %llu rows %llu due-done %llu\n",
              static_cast<unsigned long long>(runs), seconds,
              static_cast<unsigned long long>(violations), static_cast<unsigned long long>(rows),
              static_cast<unsigned long long>(due_done));
  for (const auto& s : states)
    std::printf("state %s %llu\n", s.first.c_str(), static_cast<unsigned long long>(s.second));
  std::fflush(stdout);
  const int status = violations == 0 ? 0 : 1;
  if (unended > 0) std::_Exit(status);
  return status;
}
