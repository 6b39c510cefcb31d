// A File over a C stream, for the sides whose files are the C library's.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/env.h"

namespace veltrax::platform {

class StdioFile final : public File {
 public:
  // Takes the stream (not null) and closes it.
  explicit StdioFile(std::FILE* stream) : stream_(stream) {}
  ~StdioFile() override;

  FileResult Read(void* buffer, size_t size, size_t& count) override;
  FileResult Write(const void* bytes, size_t size) override;
  FileResult Flush() override;
  FileResult Close() override;

  // The file at path (OpenFile of files.h), or the C library's error.
  static OpenedFile Open(const std::u16string& path, FileMode mode);

 private:
  std::FILE* stream_;
};

// The C library's mode text of a FileMode (binary: no line-end changes).
const char* StdioModeOf(FileMode mode);

}  // namespace veltrax::platform
