#include "transport/reply_extent.h"

namespace veltrax {
namespace {

// The socket layer sits below the frame code, so it keeps its own copy of the
// few facts about a reply's start that it needs.
constexpr uint8_t kReplyMark = 102;
constexpr uint8_t kStartMark = 2;
constexpr int kBytesToKnowLength = 5;
// A frame is Length + 9 bytes (7 ahead of the counted region, 2 of CRC); a
// reply adds its leading mark.
constexpr int kReplyOverhead = 10;
constexpr int kFrameOverhead = 9;

int Announced(const uint8_t* lengthField, int overhead) {
  return (lengthField[0] | (lengthField[1] << 8)) + overhead;
}

int AtMost(int value, int capacity) { return value < capacity ? value : capacity; }

}  // namespace

bool OpensLikeAReply(uint8_t first) { return first == kReplyMark || first == kStartMark; }

int ReplyExtent(const uint8_t* buffer, int received, int capacity) {
  const uint8_t first = buffer[0];
  if (!OpensLikeAReply(first)) return received;
  if (received < kBytesToKnowLength) return AtMost(kBytesToKnowLength, capacity);
  const int announced = first == kReplyMark ? Announced(buffer + 2, kReplyOverhead)
                                            : Announced(buffer + 1, kFrameOverhead);
  // Waiting for bytes that could never fit would only wait out the time-out.
  return announced <= capacity ? announced : received;
}

}  // namespace veltrax
