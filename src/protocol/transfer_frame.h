// The TransferFrame: a 15-byte header, the records, and a CRC-16 stored high
// byte first. Pure functions on byte buffers, shared by the converters that
// write frame files and by the workers that send frames and read replies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"

namespace veltrax {

// Offsets from the first byte of a frame. Integers are little-endian.
namespace frame_layout {
inline constexpr size_t kStartMark = 0;  // 1 byte, always 2
inline constexpr size_t kLength = 1;     // 2 bytes, counts from kCounted to the end of the payload
inline constexpr size_t kRecordCount = 3;  // 2 bytes
inline constexpr size_t kRecordSize = 5;   // 2 bytes
inline constexpr size_t kCounted = 7;      // first byte that Length counts; 1 reserved byte
inline constexpr size_t kCommand = 8;      // 2 bytes, table code or the login command
inline constexpr size_t kOperation = 10;   // 2 bytes; in replies the top 4 bits are the status
inline constexpr size_t kReserved = 12;    // 3 bytes
inline constexpr size_t kPayload = 15;     // records back to back
inline constexpr size_t kHeaderSize = kPayload;
inline constexpr size_t kCrcSize = 2;

// Length = payload + kLengthBias; a frame is Length + kFrameOverhead bytes.
inline constexpr size_t kLengthBias = kPayload - kCounted;
inline constexpr size_t kFrameOverhead = kCounted + kCrcSize;
// The CRC covers everything from Length up to the end of the payload.
inline constexpr size_t kCrcFrom = kLength;
inline constexpr size_t kMaxPayload = kFrameBlockSize - kHeaderSize - kCrcSize;

static_assert(kLength == kStartMark + 1);
static_assert(kRecordCount == kLength + 2);
static_assert(kRecordSize == kRecordCount + 2);
static_assert(kCounted == kRecordSize + 2);
static_assert(kCommand == kCounted + 1);
static_assert(kOperation == kCommand + 2);
static_assert(kReserved == kOperation + 2);
static_assert(kPayload == kReserved + 3 && kHeaderSize == 15);
static_assert(kLengthBias == 8 && kFrameOverhead == 9);
static_assert(kMaxPayload == 1483 && kMaxPayload + kLengthBias + kFrameOverhead == kFrameBlockSize);
}  // namespace frame_layout

// A reply is kReplyMark followed by a frame, so every frame offset is one
// higher in the reply buffer.
namespace reply_layout {
inline constexpr size_t kReplyMark = 0;
inline constexpr size_t kFrame = 1;
inline constexpr size_t kStartMark = kFrame + frame_layout::kStartMark;
inline constexpr size_t kLength = kFrame + frame_layout::kLength;
inline constexpr size_t kRecordCount = kFrame + frame_layout::kRecordCount;
inline constexpr size_t kRecordSize = kFrame + frame_layout::kRecordSize;
inline constexpr size_t kCommand = kFrame + frame_layout::kCommand;
inline constexpr size_t kOperation = kFrame + frame_layout::kOperation;
inline constexpr size_t kPayload = kFrame + frame_layout::kPayload;
// Fewer bytes than this are never a reply, whatever they hold.
inline constexpr size_t kMinimumSize = 15;
inline constexpr size_t kOverhead = kFrame + frame_layout::kFrameOverhead;

static_assert(kLength == 2 && kRecordCount == 4 && kRecordSize == 6);
static_assert(kCommand == 9 && kOperation == 11 && kPayload == 16);
static_assert(kOverhead == 10);
}  // namespace reply_layout

// The CRC-16 table of polynomial 0x1021, most significant bit first.
const std::array<uint16_t, 256>& FrameCrcTable();

// CRC-16 of count bytes (polynomial 0x1021, initial value 0, no reflection,
// no final exclusive-or). The frame stores it high byte first.
uint16_t FrameCrc16(const uint8_t* bytes, uint16_t count);

// Clears the 15 header bytes and fills StartMark, Length (count x size + 8,
// kept to 16 bits), RecordCount, RecordSize, Command and Operation
// (kOperationBase + operation). The payload is not touched.
void BuildFrameHeader(uint8_t* frame, uint16_t command, uint16_t record_size, uint16_t operation,
                      uint16_t record_count);

// Stores the CRC behind the payload of a frame whose header and payload are
// in place. Returns false and writes nothing when the header is not that of a
// frame fitting in capacity bytes (its product overflowed, or it is too long).
bool SealFrame(uint8_t* frame, size_t capacity = kFrameBlockSize);

// Header fields of a frame (at least kHeaderSize bytes must be readable).
inline uint16_t FrameLength(const uint8_t* frame) {
  return GetU16Le(frame + frame_layout::kLength);
}
inline uint16_t FrameRecordCount(const uint8_t* frame) {
  return GetU16Le(frame + frame_layout::kRecordCount);
}
inline uint16_t FrameRecordSize(const uint8_t* frame) {
  return GetU16Le(frame + frame_layout::kRecordSize);
}
inline uint16_t FrameCommand(const uint8_t* frame) {
  return GetU16Le(frame + frame_layout::kCommand);
}
inline uint16_t FrameOperation(const uint8_t* frame) {
  return GetU16Le(frame + frame_layout::kOperation);
}

// Bytes a frame occupies on the wire, from its Length field: Length + 9.
inline size_t FrameWireSize(const uint8_t* frame) {
  return FrameLength(frame) + frame_layout::kFrameOverhead;
}

// True when size bytes hold a whole frame: StartMark 2, RecordCount x
// RecordSize + 8 = Length (in 32 bits, so an overflowing product never
// passes), and the Length + 9 bytes it announces lie within size.
bool IsValidFrame(const uint8_t* frame, size_t size);

// True when the received bytes are a reply: at least 15 of them, ReplyMark
// 102, then a frame as IsValidFrame checks it, within the received bytes.
bool IsValidReply(const uint8_t* reply, size_t received);

// True when the received bytes stand as a reply, whether or not all the
// bytes it announces came: at least 15 of them, ReplyMark 102, StartMark 2
// and RecordCount x RecordSize + 8 = Length (in 32 bits).
bool ReplyHeaderStands(const uint8_t* reply, size_t received);

// The same for a plain frame (the relay's login answer): at least 15
// bytes, StartMark 2 and a Length that fits the records.
bool FrameHeaderStands(const uint8_t* frame, size_t received);

// True when the CRC behind a reply's payload is the CRC of its frame. The
// reply must have passed IsValidReply. The protocol does not oblige a scale
// to fill its replies' CRCs; ReplyChecksums decides what a failing one means.
bool ReplyCrcHolds(const uint8_t* reply);

}  // namespace veltrax
