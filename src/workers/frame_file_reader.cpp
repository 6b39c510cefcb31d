// Block reads of a frame file through the platform's file layer.
#include "workers/frame_file_reader.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "protocol/transfer_frame.h"

namespace veltrax {

FrameFileReader::~FrameFileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FrameFileReader::Open(const std::string& path_ansi) {
  if (path_ansi.empty()) return false;
  file_ = platform::OpenFile(platform::AnsiToUtf16(path_ansi), "rb");
  return file_ != nullptr;
}

BlockRead FrameFileReader::Next(uint8_t* block) {
  size_t got = std::fread(block, 1, kFrameBlockSize, file_);
  // A read that failed is no end of the file: the frames behind it were
  // never sent.
  if (got < kFrameBlockSize && std::ferror(file_)) return BlockRead::Partial;
  if (got == 0) return BlockRead::End;
  if (got < kFrameBlockSize) return BlockRead::Partial;
  // IsValidFrame also refuses a header announcing more than the block holds,
  // so nothing beyond the block is ever sent.
  return IsValidFrame(block, kFrameBlockSize) ? BlockRead::Frame : BlockRead::Invalid;
}

}  // namespace veltrax
