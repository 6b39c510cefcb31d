// The file services built on OpenFile, the same on every platform.
#include "platform/files.h"

#include <cerrno>
#include <cstring>

namespace veltrax::platform {

// fopen, fread and fwrite set errno on every platform we build for.
std::string LastFileErrorText() { return std::strerror(errno); }

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace veltrax::platform
