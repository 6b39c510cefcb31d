// Block reads of a frame file through the Env's files.
#include "workers/frame_file_reader.h"

#include "protocol/transfer_frame.h"

namespace veltrax {

platform::FileResult FrameFileReader::Open(const std::string& path_ansi) {
  if (path_ansi.empty()) return platform::FileResult::Failed(0);
  platform::OpenedFile opened =
      env_.OpenFile(env_.AnsiToUtf16(path_ansi), platform::FileMode::Read);
  file_ = std::move(opened.file);
  return file_ != nullptr ? platform::FileResult::Done()
                          : platform::FileResult::Failed(opened.error);
}

BlockRead FrameFileReader::Next(uint8_t* block) {
  size_t got = 0;
  while (got < kFrameBlockSize) {
    size_t n = 0;
    // A read that failed is no end of the file: the frames behind it were
    // never sent.
    if (!file_->Read(block + got, kFrameBlockSize - got, n)) return BlockRead::Partial;
    if (n == 0) break;
    got += n;
  }
  if (got == 0) return BlockRead::End;
  if (got < kFrameBlockSize) return BlockRead::Partial;
  // IsValidFrame also refuses a header announcing more than the block holds,
  // so nothing beyond the block is ever sent.
  return IsValidFrame(block, kFrameBlockSize) ? BlockRead::Frame : BlockRead::Invalid;
}

}  // namespace veltrax
