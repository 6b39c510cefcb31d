// Reads a frame file block by block for the send and delete workers: each
// 1500-byte block holds one frame, zero-filled behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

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

  // Opens the file named by 8-bit text in the system code page; a failure,
  // with the system's error, when it does not open (none for an empty name,
  // which names no file).
  platform::FileResult Open(const std::string& path_ansi);

  // Reads the next block into block (at least 1500 bytes).
  BlockRead Next(uint8_t* block);

 private:
  platform::Env& env_;
  std::unique_ptr<platform::File> file_;
};

}  // namespace veltrax
