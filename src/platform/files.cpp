// The file services built on OpenFile, the same on every platform.
#include "platform/files.h"

#include <cstring>

namespace veltrax::platform {

// fopen, fread and fwrite set errno on every platform we build for, and the
// errors of the file results are its codes.
std::string FileErrorText(int error) { return std::strerror(error); }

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

bool BeginsWithUtf8Mark(const std::u16string& path) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return false;
  unsigned char head[3] = {};
  const size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return n == sizeof head && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
}

}  // namespace veltrax::platform
