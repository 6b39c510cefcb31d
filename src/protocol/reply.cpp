#include "protocol/reply.h"

namespace veltrax {
namespace {

// Five bytes tell the Length of either kind of reply (a scale's carries it
// one byte further than a frame does).
constexpr int kBytesToKnowLength = 5;
static_assert(kBytesToKnowLength >= reply_layout::kLength + 2);
constexpr int kReplyOverhead = static_cast<int>(reply_layout::kOverhead);
constexpr int kFrameOverhead = static_cast<int>(frame_layout::kFrameOverhead);

int AtMost(int value, int capacity) { return value < capacity ? value : capacity; }

// Whether bytes that came while another reply was gathered open a reply of
// their own: its header where enough came to check it, else the reply's
// two marks (the rest of a record opens so once in 65,536 receives).
bool StandsAsAReply(const uint8_t* buffer, int received) {
  const size_t size = static_cast<size_t>(received);
  if (buffer[0] != kReplyMark) return FrameHeaderStands(buffer, size);
  if (size >= reply_layout::kMinimumSize) return ReplyHeaderStands(buffer, size);
  return size > reply_layout::kFrame && buffer[reply_layout::kFrame] == kStartMark;
}

const MessageFraming kReplyFraming{&ReplyExtent, &OpensLikeAReply,
                                   static_cast<int>(reply_layout::kMinimumSize), &StandsAsAReply};

}  // namespace

Reply ParseReply(const uint8_t* bytes, size_t received) {
  Reply reply;
  reply.opens = received > 0 && OpensLikeAReply(bytes[0]);
  reply.valid = ReplyHeaderStands(bytes, received);
  if (!reply.valid) return reply;
  reply.status = static_cast<ReplyStatus>(GetU16Le(bytes + reply_layout::kOperation) >> 12);
  reply.record_count = GetU16Le(bytes + reply_layout::kRecordCount);
  const size_t records =
      static_cast<size_t>(reply.record_count) * GetU16Le(bytes + reply_layout::kRecordSize);
  reply.records_whole = received >= reply_layout::kPayload + records;
  reply.whole = IsValidReply(bytes, received);
  reply.crc_holds = reply.whole && ReplyCrcHolds(bytes);
  reply.record = bytes + reply_layout::kPayload;
  reply.record_size = reply.record_count == 0 ? 0 : GetU16Le(bytes + reply_layout::kRecordSize);
  return reply;
}

bool OpensLikeAReply(uint8_t first) { return first == kReplyMark || first == kStartMark; }

int ReplyExtent(const uint8_t* buffer, int received, int capacity) {
  const uint8_t first = buffer[0];
  if (!OpensLikeAReply(first)) return received;
  if (received < kBytesToKnowLength) return AtMost(kBytesToKnowLength, capacity);
  const int announced = first == kReplyMark
                            ? GetU16Le(buffer + reply_layout::kLength) + kReplyOverhead
                            : GetU16Le(buffer + frame_layout::kLength) + kFrameOverhead;
  // Waiting for bytes that could never fit would only wait out the time-out.
  return announced <= capacity ? announced : received;
}

const MessageFraming& ReplyFraming() { return kReplyFraming; }

}  // namespace veltrax
