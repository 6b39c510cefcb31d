// A File over a C stream, for the sides whose files are the C library's.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/env.h"

namespace veltrax::platform {

class StdioFile final : public File {
 public:
  // Takes the stream (not null) and closes it.
  explicit StdioFile(std::FILE* stream) : stream_(stream) {}
  ~StdioFile() override;

  int64_t Read(void* buffer, size_t size) override;
  bool Write(const void* bytes, size_t size) override;
  bool Flush() override;
  bool Close() override;

  // The file, or null when stream is null.
  static std::unique_ptr<File> Of(std::FILE* stream);

 private:
  std::FILE* stream_;
};

// The C library's mode text of a FileMode (binary: no line-end changes).
const char* StdioModeOf(FileMode mode);

}  // namespace veltrax::platform
