// The lock that keeps two syncs on one application folder from
// interleaving: an exclusive lock on sync-state/lock, held by the system
// for the process, so a sync that was killed never leaves it taken.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace veltrax::tool {

class SyncLock {
 public:
  SyncLock() = default;
  ~SyncLock();
  SyncLock(const SyncLock&) = delete;
  SyncLock& operator=(const SyncLock&) = delete;

  // Takes the lock of the file at path (made when missing) at once, without
  // waiting. False when another process holds it (*busy true) or the file
  // does not open (*busy false). The path is in env's code page.
  bool TryAcquire(platform::Env& env, const std::string& path, bool* busy);

 private:
  intptr_t handle_ = -1;
};

}  // namespace veltrax::tool
