// Frame CRC, gathering and building for the simulated scale.
#include "sim_frame.h"

#include <algorithm>
#include <array>

namespace veltrax::sim {
namespace {

// Polynomial 0x1021, most significant bit first, no reflection, start 0.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The index byte enters at the top of the register, so each of the eight shifts tests bit 15.
    // Entry 1 starts as 0x0100, reaches 0x8000 after seven shifts and becomes 0x1021 on the
    // eighth.
    uint16_t value = uint16_t(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 0x8000) ? uint16_t((value << 1) ^ 0x1021) : uint16_t(value << 1);
    table[i] = value;
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[255] == 0x1EF0);

}  // namespace

// The top byte of the running value, mixed with the input byte, picks the table entry, while the
// low byte moves up. An empty range gives 0.
uint16_t Crc16(const uint8_t* bytes, size_t count) {
  uint16_t crc = 0;
  for (size_t i = 0; i < count; ++i)
    crc = uint16_t(kCrcTable[uint8_t((crc >> 8) ^ bytes[i])] ^ uint16_t(crc << 8));
  return crc;
}

// Low byte first whatever the machine's own byte order: B7 04 reads as 1207.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void FrameGatherer::Append(const uint8_t* bytes, size_t count) {
  pending_.insert(pending_.end(), bytes, bytes + count);
}

FrameGatherer::Result FrameGatherer::Next(Frame* out) {
  if (pending_.empty()) return Result::NeedMore;
  if (pending_[0] != kStartMarkValue) {
    // Garbage ahead of a frame: drop it up to the next byte that could
    // start one, so one stray byte does not cost the frames behind it.
    auto next = std::find(pending_.begin() + 1, pending_.end(), kStartMarkValue);
    out->raw.assign(pending_.begin(), next);
    pending_.erase(pending_.begin(), next);
    return Result::Bad;
  }
  if (pending_.size() < frame::kRecordCount) return Result::NeedMore;
  const size_t length = Get16(&pending_[frame::kLength]);
  const size_t total = length + frame::kUncounted;
  if (length < frame::kHeaderInLength || total > frame::kMaxFrame) {
    // No way to tell where this frame ends: drop everything we hold.
    out->raw.swap(pending_);
    pending_.clear();
    return Result::Bad;
  }
  if (pending_.size() < total) return Result::NeedMore;
  out->raw.assign(pending_.begin(), pending_.begin() + total);
  pending_.erase(pending_.begin(), pending_.begin() + total);
  const uint8_t* f = out->raw.data();
  out->record_count = Get16(f + frame::kRecordCount);
  out->record_size = Get16(f + frame::kRecordSize);
  out->command = Get16(f + frame::kCommand);
  out->operation = Get16(f + frame::kOperation);
  const uint32_t payload = uint32_t(out->record_count) * out->record_size;
  if (payload + frame::kHeaderInLength != length) return Result::Bad;
  const uint16_t crc = Crc16(f + 1, length + 6);
  const uint16_t stored = uint16_t((f[total - 2] << 8) | f[total - 1]);
  return crc == stored ? Result::Frame : Result::Bad;
}

Bytes BuildFrame(uint16_t command, uint16_t operation, uint16_t record_count, uint16_t record_size,
                 const uint8_t* payload) {
  const size_t payload_size = size_t(record_count) * record_size;
  const size_t length = payload_size + frame::kHeaderInLength;
  // Zero-filled, so the header bytes not set below (offsets 7 and 12 to 14) go out as 0. One
  // 52-byte record gives Length 60 and a frame of 69 bytes.
  Bytes out(length + frame::kUncounted, 0);
  out[frame::kStartMark] = kStartMarkValue;
  Put16(&out[frame::kLength], uint16_t(length));
  Put16(&out[frame::kRecordCount], record_count);
  Put16(&out[frame::kRecordSize], record_size);
  Put16(&out[frame::kCommand], command);
  Put16(&out[frame::kOperation], operation);
  // Without payload bytes the pointer is not used, so it may be null.
  if (payload_size) std::copy(payload, payload + payload_size, out.begin() + frame::kPayload);
  const uint16_t crc = Crc16(out.data() + 1, length + 6);
  out[frame::kPayload + payload_size] = uint8_t(crc >> 8);
  out[frame::kPayload + payload_size + 1] = uint8_t(crc);
  return out;
}

}  // namespace veltrax::sim
