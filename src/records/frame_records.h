// The blocks of a frame file and the records inside them, read from the
// file's bytes: for the tools that look into a frame file or take its
// records without sending it. A block is taken as the send worker takes
// it (a whole 1500-byte block holding a frame a send sends), so what is
// read here is what a send of the file would send; each block also says
// the first reason it is no sound frame. Bytes in, blocks out; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/frame_codes.h"
#include "records/line_context.h"

namespace veltrax::records {

// One frame per block, zero behind it.
inline constexpr size_t kFrameFileBlockSize = kFrameBlockSize;

// The first reason a block is no sound frame.
enum class FrameFault {
  None,
  ShortBlock,       // the file ends inside the block, which a send never sends
  StartMark,        // StartMark is not 2
  LengthDisagrees,  // Length is not RecordCount x RecordSize + 8
  LongerThanBlock,  // the frame Length announces does not fit a block
  NotAFrame,        // the send's own test of a frame refuses it
  CrcDiffers,       // sent, but the CRC stored behind the records is not the frame's
};

struct FrameBlock {
  size_t offset = 0;             // of the block's first byte in the file
  size_t size = 0;               // bytes of the block in the file: 1500 but for a short last one
  bool header_complete = false;  // the file holds the whole header
  // The header fields; those the file does not reach read as zero.
  uint8_t start_mark = 0;
  uint16_t length = 0, record_count = 0, record_size = 0, command = 0, operation = 0;
  const char* operation_name = "unknown";  // "write", "delete", ...
  bool writes = false;                     // the operation writes its records (a send's)
  // A whole block whose frame a send sends (the frame is read from the block
  // zero-filled behind the file's bytes).
  bool sent = false;
  FrameFault fault = FrameFault::None;
  uint32_t expected_length = 0;  // RecordCount x RecordSize + 8, what Length should say
  size_t frame_size = 0;         // Length + 9: the bytes the frame announces
  // Of a sent frame: the CRC stored behind its payload and the one its bytes
  // give. A send sends the frame whatever its CRC.
  uint16_t stored_crc = 0, computed_crc = 0;
  std::vector<std::string> records;  // of a sent frame: each record's bytes, in order
};

// Every block of a frame file, in order, the short last one included; pure,
// any thread.
std::vector<FrameBlock> ReadFrameBlocks(const std::string& file_bytes);

// The records a send of the file sends, in order, and the most any of its
// frames holds (0 for none).
struct FrameFileRecords {
  std::vector<std::string> records;
  size_t frames = 0;  // the frames a send sends
  uint16_t most_per_frame = 0;
};
FrameFileRecords ReadFrameFileRecords(const std::string& file_bytes);

// The number in a record's first four bytes, little-endian: a numbered
// record's number, or the number a delete order names. 0 for a record of
// fewer bytes.
uint32_t RecordNumberOf(const std::string& record);

// The line a receive of the table would write for a record as it was sent,
// or nothing for a table without a line writer. A sent record may be
// shorter than the record the scale keeps (an item goes as 180 or 200 of
// its 480 bytes): the writer reads it zero-filled to the whole record.
std::optional<std::u16string> LineOfSentRecord(int32_t table, const std::string& record,
                                               const LineContext& context);

}  // namespace veltrax::records
