// Writes of the receive worker's destination file.
#include "workers/recv_output.h"

#include <string>

namespace veltrax {

platform::FileResult RecvOutput::Create(const std::string& path_ansi, bool with_bom) {
  // No path names no file: nothing is opened.
  if (path_ansi.empty()) return platform::FileResult::Failed(0);
  platform::OpenedFile opened =
      env_.OpenFile(env_.AnsiToUtf16(path_ansi), platform::FileMode::Write);
  file_ = std::move(opened.file);
  if (file_ == nullptr) return platform::FileResult::Failed(opened.error);
  const uint8_t bom[2] = {0xFF, 0xFE};
  return with_bom ? WriteBytes(bom, sizeof bom) : platform::FileResult::Done();
}

platform::FileResult RecvOutput::WriteLine(const std::u16string& line) {
  // One buffer for every line of the job: after the first few lines no
  // line allocates.
  line_bytes_.resize((line.size() + 2) * 2);
  char* out = &line_bytes_[0];
  auto put = [&out](char16_t c) {
    *out++ = static_cast<char>(c & 0xFF);
    *out++ = static_cast<char>(c >> 8);
  };
  for (char16_t c : line) put(c);
  put(u'\r');
  put(u'\n');
  return WriteBytes(reinterpret_cast<const uint8_t*>(line_bytes_.data()), line_bytes_.size());
}

platform::FileResult RecvOutput::WriteBytes(const uint8_t* bytes, size_t count) {
  // A buffered write that did not fit reports itself only at the flush, so
  // both are checked.
  if (count > 0) {
    if (const platform::FileResult written = file_->Write(bytes, count); !written) return written;
  }
  return file_->Flush();
}

}  // namespace veltrax
