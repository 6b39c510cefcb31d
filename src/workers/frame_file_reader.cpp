// Block reads of a frame file through the Env's files.
#include "workers/frame_file_reader.h"

#include <algorithm>

#include "protocol/transfer_frame.h"

namespace veltrax {

bool FrameFileReader::Open(const std::string& path_ansi) {
  if (path_ansi.empty()) return false;
  file_ = env_.OpenFile(env_.AnsiToUtf16(path_ansi), platform::FileMode::Read);
  return file_ != nullptr;
}

bool FrameFileReader::Fill() {
  // What is left of the last fill (the start of a block cut short) comes
  // first.
  const size_t left = buffered_ - taken_;
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(taken_),
            buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_), buffer_.begin());
  buffered_ = left;
  taken_ = 0;
  while (buffered_ < buffer_.size()) {
    const int64_t n = file_->Read(buffer_.data() + buffered_, buffer_.size() - buffered_);
    if (n < 0) return false;
    if (n == 0) break;
    buffered_ += static_cast<size_t>(n);
  }
  return true;
}

BlockRead FrameFileReader::Next(uint8_t* block) {
  if (buffered_ - taken_ < kFrameBlockSize && !failed_ && !Fill()) failed_ = true;
  const size_t got = std::min(buffered_ - taken_, kFrameBlockSize);
  // A read that failed is no end of the file: the frames behind it were
  // never sent. The whole blocks read before it still go.
  if (got < kFrameBlockSize && failed_) return BlockRead::Partial;
  if (got == 0) return BlockRead::End;
  if (got < kFrameBlockSize) return BlockRead::Partial;
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(taken_),
            buffer_.begin() + static_cast<std::ptrdiff_t>(taken_ + kFrameBlockSize), block);
  taken_ += kFrameBlockSize;
  // IsValidFrame also refuses a header announcing more than the block holds,
  // so nothing beyond the block is ever sent.
  return IsValidFrame(block, kFrameBlockSize) ? BlockRead::Frame : BlockRead::Invalid;
}

}  // namespace veltrax
