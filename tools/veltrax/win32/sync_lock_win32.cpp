// The sync lock on Windows: LockFileEx on the open file, which the system
// drops when the process ends in any way.
#include <windows.h>

#include "veltrax/sync_lock.h"

namespace veltrax::tool {

bool SyncLock::TryAcquire(platform::Env& env, const std::string& path, bool* busy) {
  *busy = false;
  const std::u16string wide = env.AnsiToUtf16(path);
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()),
                            GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    *busy = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

SyncLock::~SyncLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace veltrax::tool
