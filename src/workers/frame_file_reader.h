// Reads a frame file block by block for the send and delete workers: each
// 1500-byte block holds one frame, zero-filled behind it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"
#include "protocol/frame_codes.h"

namespace veltrax {

enum class BlockRead {
  Frame,    // a whole block holding a valid frame
  Invalid,  // a whole block that holds no valid frame: passed over
  End,      // end of the file
  Partial,  // 1 to 1499 bytes left at the end, or a failed read: the file is broken
};

class FrameFileReader {
 public:
  explicit FrameFileReader(platform::Env& env) : env_(env) {}
  FrameFileReader(const FrameFileReader&) = delete;
  FrameFileReader& operator=(const FrameFileReader&) = delete;

  // Opens the file named by 8-bit text in the system code page (the error
  // is then the Env's LastFileError()).
  bool Open(const std::string& path_ansi);

  // Reads the next block into block (at least 1500 bytes).
  BlockRead Next(uint8_t* block);

 private:
  // Blocks are read from the file a few at a time: a worker sends one every
  // 30 ms, and each file read is a call into the system.
  static constexpr size_t kBlocksPerRead = 4;

  // Fills buffer_ with what the file still holds, up to its size; false
  // after a failed read.
  bool Fill();

  platform::Env& env_;
  std::unique_ptr<platform::File> file_;
  std::array<uint8_t, kBlocksPerRead * kFrameBlockSize> buffer_{};
  size_t buffered_ = 0;  // bytes in buffer_
  size_t taken_ = 0;     // of them, handed out
  bool failed_ = false;  // a read failed behind the buffered bytes
};

}  // namespace veltrax
