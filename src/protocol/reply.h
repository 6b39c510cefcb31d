// A scale's reply read once: the bytes that make it whole on the wire, its
// status, its records and what was checked of it. The socket's gathering,
// the workers and the tools read replies through this and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transfer_frame.h"
#include "transport/message_framing.h"

namespace veltrax {

// The status a scale puts in the top four bits of a reply's Operation. A
// status names no message: which one it answers is the count's to know.
enum class ReplyStatus : uint8_t {
  Accepted = 0,
  EndOfTable = 1,  // a receive's walk is over; a send's frame was refused
  Refused = 2,     // a send's frame was refused
  NoRecord = 4,    // a receive asked for a number the scale does not hold
};

// A refusal of a frame sent to the scale (status 1 or 2).
inline bool RefusesFrame(ReplyStatus status) {
  return status == ReplyStatus::EndOfTable || status == ReplyStatus::Refused;
}

// A status that carries no record of a receive: "no record" or "end".
inline bool IsBareStatus(ReplyStatus status) {
  return status == ReplyStatus::EndOfTable || status == ReplyStatus::NoRecord;
}

struct Reply {
  // The bytes open as a reply: ReplyMark 102, or the start mark 2 of the
  // relay's plain login answer. Bytes that do not answer nothing.
  bool opens = false;
  // Checked as a reply is judged when it stands: at least 15 bytes,
  // ReplyMark 102, then a frame header whose Length is RecordCount x
  // RecordSize + 8. The status and the counts below are read only when it
  // holds.
  bool valid = false;
  // Valid, and every byte it announces arrived, its CRC included.
  bool whole = false;
  // Valid, and its records arrived whole (its CRC may still be missing).
  bool records_whole = false;
  // Checked when whole: the CRC behind the payload is that of the frame.
  // The protocol does not oblige a scale to fill it; ReplyChecksums decides
  // what a failing one means.
  bool crc_holds = false;
  ReplyStatus status = ReplyStatus::Accepted;
  uint16_t record_count = 0;
  // The first record and its size; a reply of no records carries none of
  // the bytes its RecordSize names, so its record size counts as 0. Its
  // bytes may be read only when records_whole.
  const uint8_t* record = nullptr;
  size_t record_size = 0;
};

// Reads the received bytes as a reply.
Reply ParseReply(const uint8_t* bytes, size_t received);

// The bytes that complete a reply whose first bytes have arrived, never more
// than capacity:
// - first byte 102 (a scale's reply): Length (bytes 2-3) + 10;
// - first byte 2 (the relay's plain login answer): Length (bytes 1-2) + 9;
// - either of those with fewer than 5 bytes received: 5, to learn the Length;
// - a Length announcing more than capacity: what was received, as it is (such
//   a reply can never be whole, and ParseReply refuses it);
// - any other first byte: what was received, as it is.
// received must be at least 1.
int ReplyExtent(const uint8_t* buffer, int received, int capacity);

// Whether bytes opening with this one can be a reply: a scale's (102) or the
// relay's plain frame (2).
bool OpensLikeAReply(uint8_t first);

// The framing the socket gathers replies by.
const MessageFraming& ReplyFraming();

}  // namespace veltrax
