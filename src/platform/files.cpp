// The file services built on OpenFile, the same on every platform.
#include "platform/files.h"

namespace veltrax::platform {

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
