#include "platform/stdio_file.h"

#include <cerrno>

#include "platform/files.h"

namespace veltrax::platform {
namespace {

// The C library keeps why a call failed in errno, at once overwritten by the
// next call that fails: it is taken into the result before anything else
// can run.
FileResult FailedNow() { return FileResult::Failed(errno); }

}  // namespace

StdioFile::~StdioFile() { (void)Close(); }

FileResult StdioFile::Read(void* buffer, size_t size, size_t& count) {
  count = 0;
  if (stream_ == nullptr) return FileResult::Failed(EBADF);
  count = std::fread(buffer, 1, size, stream_);
  if (count == 0 && std::ferror(stream_)) return FailedNow();
  return FileResult::Done();
}

FileResult StdioFile::Write(const void* bytes, size_t size) {
  if (stream_ == nullptr) return FileResult::Failed(EBADF);
  if (std::fwrite(bytes, 1, size, stream_) != size) return FailedNow();
  return FileResult::Done();
}

FileResult StdioFile::Flush() {
  if (stream_ == nullptr) return FileResult::Failed(EBADF);
  if (std::fflush(stream_) != 0) return FailedNow();
  return FileResult::Done();
}

FileResult StdioFile::Close() {
  if (stream_ == nullptr) return FileResult::Failed(EBADF);
  // A write error the stream kept (a buffered write that failed) makes the
  // close fail as well, with the error the last failed call left.
  const bool failed_before = std::ferror(stream_) != 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  if (!closed || failed_before) return FailedNow();
  return FileResult::Done();
}

OpenedFile StdioFile::Open(const std::u16string& path, FileMode mode) {
  std::FILE* stream = platform::OpenFile(path, StdioModeOf(mode));
  if (stream == nullptr) return OpenedFile{nullptr, errno};
  return OpenedFile{std::make_unique<StdioFile>(stream), 0};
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
