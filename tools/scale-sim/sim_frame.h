// The simulator's own reading of the scale protocol: frame layout, CRC,
// gathering frames out of a byte stream and building replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrax::sim {

using Bytes = std::vector<uint8_t>;

// Frame layout, offsets from the StartMark.
namespace frame {
inline constexpr size_t kStartMark = 0;
inline constexpr size_t kLength = 1;
inline constexpr size_t kRecordCount = 3;
inline constexpr size_t kRecordSize = 5;
inline constexpr size_t kCommand = 8;
inline constexpr size_t kOperation = 10;
inline constexpr size_t kPayload = 15;
// Bytes outside the region that Length counts: StartMark, Length,
// RecordCount, RecordSize ahead of it, the CRC behind it.
inline constexpr size_t kUncounted = 9;
inline constexpr size_t kCountedStart = 7;
inline constexpr size_t kHeaderInLength = 8;
inline constexpr size_t kMaxFrame = 1500;
static_assert(kLength + 2 == kRecordCount && kRecordCount + 2 == kRecordSize);
static_assert(kRecordSize + 2 == kCountedStart && kCountedStart + 1 == kCommand);
static_assert(kCommand + 2 == kOperation && kOperation + 2 + 3 == kPayload);
static_assert(kCountedStart + kHeaderInLength == kPayload);
}  // namespace frame

inline constexpr uint8_t kStartMarkValue = 2;
inline constexpr uint8_t kReplyMarkValue = 102;
inline constexpr uint16_t kOperationBase = 0x0DE0;
inline constexpr uint16_t kLoginCommand = 3331;

enum Op : uint16_t {
  OpWrite = 0,
  OpDelete = 1,
  OpReadBlock = 2,
  OpReadRecord = 3,
  OpReadNamed = 5,
  OpClear = 7,
  OpDeleteAll = 8,
};

// Reply status carried in the top four bits of a reply's Operation.
enum ReplyStatus : uint8_t {
  StatusOk = 0,
  StatusEnd = 1,
  StatusNoRecord = 4,
};

// Operations that change a table, and those that read one.
inline bool IsChange(uint16_t op) {
  return op == OpWrite || op == OpDelete || op == OpClear || op == OpDeleteAll;
}
inline bool IsRead(uint16_t op) {
  return op == OpReadBlock || op == OpReadRecord || op == OpReadNamed;
}

uint16_t Crc16(const uint8_t* bytes, size_t count);

uint16_t Get16(const uint8_t* p);
uint32_t Get32(const uint8_t* p);
void Put16(uint8_t* p, uint16_t v);
void Put32(uint8_t* p, uint32_t v);

// A frame cut out of the stream, with its header fields read.
struct Frame {
  Bytes raw;  // the whole frame, StartMark to CRC
  uint16_t record_count = 0;
  uint16_t record_size = 0;
  uint16_t command = 0;
  uint16_t operation = 0;
  const uint8_t* Payload() const { return raw.data() + frame::kPayload; }
  size_t PayloadSize() const { return size_t(record_count) * record_size; }
  uint16_t OpCode() const { return uint16_t(operation - kOperationBase); }
};

// Collects bytes from a connection and cuts them into frames by Length, so
// a frame may arrive in pieces or several frames in one read.
class FrameGatherer {
 public:
  enum class Result { NeedMore, Frame, Bad };
  void Append(const uint8_t* bytes, size_t count);
  // Frame: *out holds a frame with a good header and CRC. Bad: *out holds
  // the discarded bytes (a bad StartMark, Length or CRC); they get no answer.
  Result Next(Frame* out);
  // Whether bytes of a frame not yet whole are held.
  bool HoldsPart() const { return !pending_.empty(); }

 private:
  Bytes pending_;
};

// A sealed frame: header, records back to back, CRC high byte first.
Bytes BuildFrame(uint16_t command, uint16_t operation, uint16_t record_count, uint16_t record_size,
                 const uint8_t* payload);

}  // namespace veltrax::sim
