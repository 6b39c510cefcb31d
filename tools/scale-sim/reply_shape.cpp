// Reply shaping of the faults that bend a well-formed answer.
#include "reply_shape.h"

#include <algorithm>

namespace veltrax::sim {
namespace {

constexpr size_t kShortReply = 14;

// Reply offsets (behind the ReplyMark) of the header fields a hostile
// answer lies about.
constexpr size_t kReplyLength = 1 + frame::kLength;
constexpr size_t kReplyRecordCount = 1 + frame::kRecordCount;
constexpr size_t kReplyRecordSize = 1 + frame::kRecordSize;
static_assert(kReplyLength == 2 && kReplyRecordCount == 4 && kReplyRecordSize == 6);

// The size of a record of the table: what the scale keeps, else what it
// holds, else what the request carried.
size_t RecordSizeOf(const Frame& request, const Tables& tables) {
  const size_t kept = StoredRecordSize(request.command);
  if (kept > 0) return kept;
  const TableAnswer first = tables.First(request.command);
  if (!first.record.empty()) return first.record.size();
  return request.record_size;
}

// An ack shaped like the request's header: its RecordCount, RecordSize and
// the Length they make, but no records behind them. The CRC covers what is
// there.
void LikeTheRequestsHeader(Bytes& reply, size_t frame_at, const Frame& request,
                           const Faults& faults, std::mt19937& random) {
  uint8_t* f = reply.data() + frame_at;
  const size_t frame_size = reply.size() - frame_at;
  if (frame_size != frame::kPayload + 2) return;
  Put16(f + frame::kRecordCount, request.record_count);
  Put16(f + frame::kRecordSize, request.record_size);
  Put16(f + frame::kLength, uint16_t(request.PayloadSize() + frame::kHeaderInLength));
  StoreReplyCrc(f, frame::kPayload, faults.reply_crc, random);
}

}  // namespace

TableAnswer ShapeAnswer(const Frame& request, TableAnswer answer, const Faults& faults,
                        const Tables& tables) {
  const bool read = IsRead(request.OpCode());
  if (faults.end_with_record && read &&
      (answer.status == StatusEnd || answer.status == StatusNoRecord)) {
    answer.status = StatusNoRecord;
    answer.record.assign(RecordSizeOf(request, tables), 0);
  }
  if (faults.ok_status > 0 && answer.status == StatusOk) answer.status = uint8_t(faults.ok_status);
  if (faults.pad > 0 && !answer.record.empty())
    answer.record.resize(answer.record.size() + size_t(faults.pad), 0);
  return answer;
}

ReplyShaper::ReplyShaper(uint32_t seed)
    : hostile_random_(seed), fields_random_(hostile_random_()) {}

Bytes ReplyShaper::Shape(Bytes reply, const Frame& request, bool plain, const Faults& faults) {
  const size_t frame_at = plain ? 0 : 1;
  if (faults.reply_crc != ReplyCrc::Right || faults.reply_fields.mode != ReplyFill::Mode::AsBuilt) {
    RewriteUninterpreted(reply, frame_at, plain, faults.reply_fields, faults.reply_crc,
                         fields_random_);
  }
  if (faults.ack_header && !plain && IsChange(request.OpCode()))
    LikeTheRequestsHeader(reply, frame_at, request, faults, fields_random_);
  if (faults.bad_mark) {
    if (plain)
      reply.insert(reply.begin(), kReplyMarkValue);
    else
      reply[0] = kStartMarkValue;
  }
  if (faults.short_reply && reply.size() > kShortReply) reply.resize(kShortReply);
  if (faults.short_by_one && !reply.empty()) reply.pop_back();
  if (faults.hostile && !plain) Mangle(reply);
  return reply;
}

// A hostile answer: one of four lies, or the true reply (one time in three).
void ReplyShaper::Mangle(Bytes& reply) {
  const uint32_t pick = hostile_random_() % 6;
  if (pick != 0 && reply.size() < kReplyRecordSize + 2) return;
  const auto lie_about = [&reply](size_t at, int delta) {
    const uint16_t value = uint16_t(reply[at] | (reply[at + 1] << 8));
    const uint16_t lie = uint16_t(value + delta);
    reply[at] = uint8_t(lie);
    reply[at + 1] = uint8_t(lie >> 8);
  };
  // Off by one to three bytes, either way.
  const int delta = (1 + int(hostile_random_() % 3)) * (hostile_random_() % 2 ? 1 : -1);
  switch (pick) {
    case 0: {  // bytes of no meaning
      reply.resize(1 + hostile_random_() % 48);
      for (uint8_t& b : reply) b = uint8_t(hostile_random_());
      break;
    }
    case 1:  // a Length that is not what follows
      lie_about(kReplyLength, delta);
      break;
    case 2:  // a RecordCount that does not fit Length
      lie_about(kReplyRecordCount, 1);
      break;
    case 3: {  // a record claiming more bytes than it carries
      const int more = 1 + int(hostile_random_() % 64);
      lie_about(kReplyRecordSize, more);
      lie_about(kReplyLength, more);
      break;
    }
    default:
      break;
  }
}

}  // namespace veltrax::sim
