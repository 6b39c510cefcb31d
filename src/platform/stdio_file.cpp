/*
 * Wraps one owned C stream whose pointer doubles as the open state: Close sets it to null, and
 * later calls fail with errno EBADF. The destructor closes whatever is still open.
 */
#include "platform/stdio_file.h"

#include <cerrno>

namespace veltrax::platform {

StdioFile::~StdioFile() { Close(); }

int64_t StdioFile::Read(void* buffer, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return -1;
  }
  const size_t n = std::fread(buffer, 1, size, stream_);
  // Bytes read before an error are still returned; -1 needs an empty read, and 0 without an error
  // means the end of the file.
  if (n == 0 && std::ferror(stream_)) return -1;
  return static_cast<int64_t>(n);
}

bool StdioFile::Write(const void* bytes, size_t size) {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  return std::fwrite(bytes, 1, size, stream_) == size;
}

bool StdioFile::Flush() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  return std::fflush(stream_) == 0;
}

bool StdioFile::Close() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  // A write error the stream kept (a buffered write that failed) makes the
  // close fail as well.
  const bool failed_before = std::ferror(stream_) != 0;
  const bool closed = std::fclose(stream_) == 0;
  // Even a failed fclose ends the stream's life, so the pointer is dropped either way.
  stream_ = nullptr;
  return closed && !failed_before;
}

std::unique_ptr<File> StdioFile::Of(std::FILE* stream) {
  if (stream == nullptr) return nullptr;
  return std::make_unique<StdioFile>(stream);
}

const char* StdioModeOf(FileMode mode) {
  switch (mode) {
    case FileMode::Read:
      return "rb";
    case FileMode::Write:
      return "wb";
    case FileMode::Append:
      return "ab";
  }
  return "rb";
}

}  // namespace veltrax::platform
