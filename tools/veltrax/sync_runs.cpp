#include "veltrax/sync_runs.h"

#include <algorithm>

namespace veltrax::tool {

std::vector<std::pair<uint32_t, uint32_t>> NumberRuns(const std::vector<std::string>& keys) {
  std::vector<uint32_t> numbers;
  for (const std::string& key : keys) numbers.push_back(uint32_t(std::stoul(key)));
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  for (uint32_t n : numbers) {
    if (!runs.empty() && runs.back().second + 1 == n) {
      runs.back().second = n;
    } else {
      runs.push_back({n, n});
    }
  }
  return runs;
}

// Runs are never joined across a gap: a number in the gap may be one the
// scale holds and the file still has, and even where it is not, its delete
// order is a frame more than the removed records need.
std::vector<DeleteRun> DeleteRuns(const std::vector<std::string>& remove) {
  std::vector<DeleteRun> runs;
  for (const auto& [from, to] : NumberRuns(remove)) {
    DeleteRun run;
    run.from = from;
    run.to = to;
    for (uint32_t n = from;; ++n) {
      run.keys.push_back(std::to_string(n));
      if (n == to) break;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace veltrax::tool
