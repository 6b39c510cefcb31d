#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

constexpr uint16_t kCrcPolynomial = 0x1021;

// Entry index is the CRC of that single byte: it enters at the top of the register and is divided
// bit by bit. Bits shifted above bit 15 pile up in value and are dropped by the final cast; for
// index 1 the last shift gives 0x11021, stored as 0x1021.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned index = 0; index < 256; ++index) {
    unsigned value = index << 8;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x8000) ? (value << 1) ^ kCrcPolynomial : value << 1;
    }
    table[index] = static_cast<uint16_t>(value);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[255] == 0x1EF0);

// Eight bytes per step: table k holds what a byte contributes when k more
// bytes follow it, so eight lookups replace a chain of eight dependent ones.
constexpr size_t kSlices = 8;
using SliceTables = std::array<std::array<uint16_t, 256>, kSlices>;

// Each table is the one before it advanced by one zero byte, the same step the bytewise loop of
// FrameCrc16 makes, so table k must be filled after table k - 1.
constexpr SliceTables MakeSliceTables() {
  SliceTables tables{};
  tables[0] = MakeCrcTable();
  for (size_t k = 1; k < kSlices; ++k) {
    for (unsigned index = 0; index < 256; ++index) {
      const uint16_t before = tables[k - 1][index];
      tables[k][index] = static_cast<uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  }
  return tables;
}

constexpr SliceTables kSliceTables = MakeSliceTables();

// Whether the header's fields describe a frame: start mark and the relation
// between Length and the payload, the product taken in 32 bits.
bool HeaderIsConsistent(const uint8_t* frame) {
  // 300 records of 300 bytes make 90000 here, and 90008 can equal no 16-bit Length; a 16-bit
  // product would wrap and could match. A frame that passes has a Length of at least 8, which
  // keeps the subtraction in CrcOffset from going below zero.
  const uint32_t payload = static_cast<uint32_t>(FrameRecordCount(frame)) *
                           static_cast<uint32_t>(FrameRecordSize(frame));
  return frame[frame_layout::kStartMark] == kStartMark &&
         payload + frame_layout::kLengthBias == FrameLength(frame);
}

// Where a frame's CRC lies: behind its payload, which Length announces.
size_t CrcOffset(const uint8_t* frame) {
  return frame_layout::kPayload + (FrameLength(frame) - frame_layout::kLengthBias);
}

// The CRC of the frame's bytes from offset 1 up to its CRC.
uint16_t CrcOfFrame(const uint8_t* frame) {
  // For a payload of 20 bytes Length is 28, the CRC lies at offset 35 and 34 bytes are covered,
  // offsets 1 to 34.
  const size_t covered = CrcOffset(frame) - frame_layout::kCrcFrom;
  return FrameCrc16(frame + frame_layout::kCrcFrom, static_cast<uint16_t>(covered));
}

}  // namespace

const std::array<uint16_t, 256>& FrameCrcTable() { return kCrcTable; }

uint16_t FrameCrc16(const uint8_t* bytes, uint16_t count) {
  uint16_t crc = 0;
  size_t i = 0;
  const auto& t = kSliceTables;
  for (; i + kSlices <= count; i += kSlices) {
    const uint8_t* b = bytes + i;
    // The running CRC reaches only the next two bytes, so it is folded into b[0] and b[1]; the
    // other six are looked up as they are. A count of 20 takes two of these steps and leaves four
    // bytes to the loop below.
    crc = static_cast<uint16_t>(t[7][b[0] ^ (crc >> 8)] ^ t[6][b[1] ^ (crc & 0xFF)] ^ t[5][b[2]] ^
                                t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
  }
  for (; i < count; ++i) {
    crc = static_cast<uint16_t>(kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF] ^ (crc << 8));
  }
  return crc;
}

void BuildFrameHeader(uint8_t* frame, uint16_t command, uint16_t record_size, uint16_t operation,
                      uint16_t record_count) {
  for (size_t i = 0; i < frame_layout::kHeaderSize; ++i) frame[i] = 0;
  frame[frame_layout::kStartMark] = kStartMark;
  const uint32_t payload = static_cast<uint32_t>(record_count) * record_size;
  // A product too large for 16 bits is cut here without notice; SealFrame then refuses the frame,
  // as its header no longer agrees with itself.
  PutU16Le(frame + frame_layout::kLength,
           static_cast<uint16_t>(payload + frame_layout::kLengthBias));
  PutU16Le(frame + frame_layout::kRecordCount, record_count);
  PutU16Le(frame + frame_layout::kRecordSize, record_size);
  PutU16Le(frame + frame_layout::kCommand, command);
  PutU16Le(frame + frame_layout::kOperation, static_cast<uint16_t>(kOperationBase + operation));
}

bool SealFrame(uint8_t* frame, size_t capacity) {
  // This must come first: CrcOffset relies on a consistent Length, and the check keeps both CRC
  // bytes within capacity.
  if (!IsValidFrame(frame, capacity)) return false;
  const size_t crc_at = CrcOffset(frame);
  const uint16_t crc = CrcOfFrame(frame);
  frame[crc_at] = static_cast<uint8_t>(crc >> 8);
  frame[crc_at + 1] = static_cast<uint8_t>(crc);
  return true;
}

bool IsValidFrame(const uint8_t* frame, size_t size) {
  // The header fields may be read only once all 15 bytes are known to be there.
  if (size < frame_layout::kHeaderSize) return false;
  return HeaderIsConsistent(frame) && FrameWireSize(frame) <= size;
}

bool IsValidReply(const uint8_t* reply, size_t received) {
  if (received < reply_layout::kMinimumSize || reply[reply_layout::kReplyMark] != kReplyMark) {
    return false;
  }
  return IsValidFrame(reply + reply_layout::kFrame, received - reply_layout::kFrame);
}

bool ReplyHeaderStands(const uint8_t* reply, size_t received) {
  return received >= reply_layout::kMinimumSize && reply[reply_layout::kReplyMark] == kReplyMark &&
         HeaderIsConsistent(reply + reply_layout::kFrame);
}

bool FrameHeaderStands(const uint8_t* frame, size_t received) {
  return received >= frame_layout::kHeaderSize && HeaderIsConsistent(frame);
}

bool ReplyCrcHolds(const uint8_t* reply) {
  const uint8_t* frame = reply + reply_layout::kFrame;
  const size_t crc_at = CrcOffset(frame);
  const uint16_t crc = CrcOfFrame(frame);
  return frame[crc_at] == static_cast<uint8_t>(crc >> 8) &&
         frame[crc_at + 1] == static_cast<uint8_t>(crc);
}

}  // namespace veltrax
