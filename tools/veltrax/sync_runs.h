// Numbered keys as runs of consecutive numbers: how a sync prints removed
// numbers and how it deletes them, one delete call per run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltrax::tool {

// The runs of consecutive numbers of these numbered keys, ascending.
std::vector<std::pair<uint32_t, uint32_t>> NumberRuns(const std::vector<std::string>& keys);

// The delete calls of removed keys: one per run of consecutive numbers, so
// no delete order goes to a number that was not removed.
struct DeleteRun {
  uint32_t from = 0, to = 0;
  std::vector<std::string> keys;  // the removed keys inside
};
std::vector<DeleteRun> DeleteRuns(const std::vector<std::string>& remove);

}  // namespace veltrax::tool
