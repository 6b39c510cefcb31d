// Writes of the receive worker's destination file.
#include "workers/recv_output.h"

#include <string>

#include "platform/codepage.h"
#include "platform/files.h"

namespace veltrax {

RecvOutput::~RecvOutput() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecvOutput::Create(const std::string& path_ansi, bool with_bom) {
  if (path_ansi.empty()) return false;
  file_ = platform::OpenFile(platform::AnsiToUtf16(path_ansi), "wb");
  if (file_ == nullptr) return false;
  if (with_bom) {
    const uint8_t bom[2] = {0xFF, 0xFE};
    WriteBytes(bom, sizeof bom);
  }
  return true;
}

void RecvOutput::WriteLine(const std::u16string& line) {
  std::string bytes;
  bytes.reserve((line.size() + 2) * 2);
  auto put = [&bytes](char16_t c) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  };
  for (char16_t c : line) put(c);
  put(u'\r');
  put(u'\n');
  WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void RecvOutput::WriteBytes(const uint8_t* bytes, size_t count) {
  if (count > 0) std::fwrite(bytes, 1, count, file_);
  std::fflush(file_);
}

}  // namespace veltrax
