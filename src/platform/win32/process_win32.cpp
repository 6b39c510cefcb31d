// Processes on Windows: a process that has ended but whose handle someone
// still holds still opens, so the handle is asked whether it is signalled.
#include <windows.h>

#include "platform/system/process.h"

namespace veltrax::platform {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

bool ProcessIsRunning(uint32_t id) {
  if (id == 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
  if (process == nullptr) {
    // Another user's process (or a protected one) runs, but will not open.
    return GetLastError() == ERROR_ACCESS_DENIED;
  }
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

}  // namespace veltrax::platform
