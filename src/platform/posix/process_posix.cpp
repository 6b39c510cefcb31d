// Processes on POSIX: signal 0 asks whether the identifier names a process
// without touching it.
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/system/process.h"

namespace veltrax::platform {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessIsRunning(uint32_t id) {
  // 0 and values past pid_t's range would name a process group or wrap.
  if (id == 0 || id > 0x7FFFFFFFu) return false;
  if (kill(static_cast<pid_t>(id), 0) == 0) return true;
  // EPERM: it runs, as another user.
  return errno == EPERM;
}

}  // namespace veltrax::platform
