// The sync lock on POSIX: flock, which the system drops when the process
// ends in any way.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "veltrax/sync_lock.h"

namespace veltrax::tool {

bool SyncLock::TryAcquire(platform::Env&, const std::string& path, bool* busy) {
  *busy = false;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *busy = errno == EWOULDBLOCK;
    close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

SyncLock::~SyncLock() {
  if (handle_ >= 0) close(int(handle_));
}

}  // namespace veltrax::tool
