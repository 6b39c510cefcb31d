// The blocks of a frame file and the records inside them, read from the
// file's bytes: for the tools that look into a frame file or take its
// records without sending it. A block is taken as the send worker takes
// it (a whole 1500-byte block holding a frame a send sends), so what is
// read here is what a send of the file would send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrax::records {

struct FrameBlock {
  size_t offset = 0;  // of the block's first byte in the file
  size_t size = 0;    // bytes of the block in the file: 1500 but for a short last one
  // The header fields; those the file does not reach read as zero.
  uint8_t start_mark = 0;
  uint16_t length = 0, record_count = 0, record_size = 0, command = 0, operation = 0;
  // A whole block whose frame a send sends (the frame is read from the block
  // zero-filled behind the file's bytes).
  bool sent = false;
  // Of a sent frame: the CRC stored behind its payload and the one its bytes
  // give. A send sends the frame whatever its CRC.
  uint16_t stored_crc = 0, computed_crc = 0;
  std::vector<std::string> records;  // of a sent frame: each record's bytes, in order
};

// Every block of a frame file, in order; pure, any thread.
std::vector<FrameBlock> ReadFrameBlocks(const std::string& file_bytes);

// The records a send of the file sends, in order, and the most any of its
// frames holds (0 for none).
struct FrameFileRecords {
  std::vector<std::string> records;
  size_t frames = 0;  // the frames a send sends
  uint16_t most_per_frame = 0;
};
FrameFileRecords ReadFrameFileRecords(const std::string& file_bytes);

}  // namespace veltrax::records
