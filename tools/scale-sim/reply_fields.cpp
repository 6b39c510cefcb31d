#include "reply_fields.h"

#include <string>

namespace veltrax::sim {
namespace {

// Frame offsets of the bytes no reader interprets.
constexpr size_t kReservedAfterSize = 7;        // 1 byte
constexpr size_t kReservedAfterOperation = 12;  // 3 bytes
static_assert(kReservedAfterSize + 1 == frame::kCommand);
static_assert(kReservedAfterOperation == frame::kOperation + 2);
static_assert(kReservedAfterOperation + 3 == frame::kPayload);
constexpr uint16_t kStatusBits = 0xF000;

// The login record's fields beside LoginResult (offsets 16 to 19).
constexpr size_t kLoginResultAt = 16;
constexpr size_t kLoginResultSize = 4;

uint8_t NextByte(const ReplyFill& fill, std::mt19937& random) {
  return fill.mode == ReplyFill::Mode::Random ? uint8_t(random()) : uint8_t(fill.value);
}

}  // namespace

void RewriteUninterpreted(Bytes& reply, size_t frame_at, bool login, const ReplyFill& fill,
                          ReplyCrc crc, std::mt19937& random) {
  if (reply.size() < frame_at + frame::kPayload + 2) return;
  uint8_t* f = reply.data() + frame_at;
  const size_t length = Get16(f + frame::kLength);
  const size_t crc_at = length + frame::kUncounted - 2;
  if (frame_at + crc_at + 2 > reply.size()) return;
  if (fill.mode != ReplyFill::Mode::AsBuilt) {
    f[kReservedAfterSize] = NextByte(fill, random);
    for (size_t i = 0; i < 3; ++i) f[kReservedAfterOperation + i] = NextByte(fill, random);
    const uint16_t low = fill.mode == ReplyFill::Mode::Random ? uint16_t(random()) : fill.value;
    const uint16_t operation = Get16(f + frame::kOperation);
    Put16(f + frame::kOperation, uint16_t((operation & kStatusBits) | (low & ~kStatusBits)));
    if (login) {
      for (size_t i = frame::kPayload; i < crc_at; ++i) {
        const size_t in_record = i - frame::kPayload;
        if (in_record >= kLoginResultAt && in_record < kLoginResultAt + kLoginResultSize) continue;
        f[i] = NextByte(fill, random);
      }
    }
  }
  StoreReplyCrc(f, crc_at, crc, random);
}

void StoreReplyCrc(uint8_t* f, size_t crc_at, ReplyCrc crc, std::mt19937& random) {
  const uint16_t right = Crc16(f + 1, crc_at - 1);
  uint16_t stored = right;
  switch (crc) {
    case ReplyCrc::Right:
      break;
    case ReplyCrc::Zero:
      stored = 0;
      break;
    case ReplyCrc::Swapped:
      stored = uint16_t((right << 8) | (right >> 8));
      break;
    case ReplyCrc::Constant:
      stored = kConstantReplyCrc;
      break;
    case ReplyCrc::Random:
      stored = uint16_t(random());
      break;
  }
  f[crc_at] = uint8_t(stored >> 8);
  f[crc_at + 1] = uint8_t(stored);
}

bool ParseReplyCrc(const std::string& text, ReplyCrc* out) {
  if (text == "right")
    *out = ReplyCrc::Right;
  else if (text == "zero")
    *out = ReplyCrc::Zero;
  else if (text == "swapped")
    *out = ReplyCrc::Swapped;
  else if (text == "constant")
    *out = ReplyCrc::Constant;
  else if (text == "random")
    *out = ReplyCrc::Random;
  else
    return false;
  return true;
}

bool ParseReplyFill(const std::string& text, ReplyFill* out) {
  if (text == "random") {
    out->mode = ReplyFill::Mode::Random;
    return true;
  }
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v > 0xFFFF) return false;
  out->mode = ReplyFill::Mode::Value;
  out->value = uint16_t(v);
  return true;
}

}  // namespace veltrax::sim
