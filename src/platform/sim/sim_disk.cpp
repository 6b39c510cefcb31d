#include "platform/sim/sim_disk.h"

#include <map>
#include <mutex>

namespace veltrax::platform::sim {
namespace {

// Tasks run one at a time, but the lock keeps a file opened outside a run
// (a test's own reads) safe as well.
std::mutex g_mutex;
std::map<std::string, uint64_t> g_limits;

}  // namespace

void SetFileByteLimit(const std::string& path, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_limits[path] = bytes;
}

void ClearFileByteLimits() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_limits.clear();
}

bool FileByteLimit(const std::string& path, uint64_t* bytes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_limits.find(path);
  if (it == g_limits.end()) return false;
  *bytes = it->second;
  return true;
}

}  // namespace veltrax::platform::sim
