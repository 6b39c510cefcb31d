// The files of the simulated platform: the POSIX side's own code for every
// service but OpenFile, whose files of the simulated disk (sim_disk.h) fail
// their writes past a byte limit, as a disk that fills during a job does.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1  // fopencookie
#endif
#include <errno.h>
#include <stdio.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/sim/sim_disk.h"

// The POSIX file services, with their OpenFile renamed for this file's to
// call; one copy of that code, not two.
#define OpenFile OpenPosixFile
#include "platform/posix/files_posix.cpp"  // NOLINT(bugprone-suspicious-include)
#undef OpenFile

namespace veltrax::platform {
namespace {

struct LimitedFile {
  std::FILE* file = nullptr;
  uint64_t room = 0;  // bytes the disk still takes
};

ssize_t LimitedRead(void* cookie, char* buffer, size_t size) {
  auto* f = static_cast<LimitedFile*>(cookie);
  const size_t n = std::fread(buffer, 1, size, f->file);
  return n == 0 && std::ferror(f->file) ? -1 : static_cast<ssize_t>(n);
}

// Takes what still fits; once nothing fits, fails as a full disk does.
ssize_t LimitedWrite(void* cookie, const char* bytes, size_t size) {
  auto* f = static_cast<LimitedFile*>(cookie);
  const size_t take = static_cast<size_t>(std::min<uint64_t>(size, f->room));
  if (take == 0 && size > 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t n = std::fwrite(bytes, 1, take, f->file);
  if (n > 0 && std::fflush(f->file) != 0) return -1;
  f->room -= n;
  return static_cast<ssize_t>(n);
}

int LimitedSeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<LimitedFile*>(cookie);
  if (fseeko(f->file, *offset, whence) != 0) return -1;
  *offset = ftello(f->file);
  return 0;
}

int LimitedClose(void* cookie) {
  auto* f = static_cast<LimitedFile*>(cookie);
  const int result = std::fclose(f->file);
  delete f;
  return result;
}

}  // namespace

std::FILE* OpenFile(const std::u16string& path, const char* mode) {
  std::FILE* file = OpenPosixFile(path, mode);
  uint64_t limit = 0;
  if (file == nullptr || mode[0] == 'r' || !sim::FileByteLimit(Native(path), &limit)) return file;
  auto* limited = new LimitedFile{file, limit};
  const cookie_io_functions_t io = {LimitedRead, LimitedWrite, LimitedSeek, LimitedClose};
  std::FILE* wrapped = fopencookie(limited, mode, io);
  if (wrapped == nullptr) {
    std::fclose(file);
    delete limited;
  }
  return wrapped;
}

}  // namespace veltrax::platform
