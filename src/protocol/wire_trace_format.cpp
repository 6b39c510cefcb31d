// Formatting of the wire trace.
#include "protocol/wire_trace_format.h"

#include <vector>

#include "protocol/login.h"
#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

// Matches the offsets at the head of each hex line, which rise by 0x10.
constexpr size_t kBytesPerLine = 16;
// The Operation of a reply carries the scale's status in its top 4 bits.
constexpr uint16_t kOperationBits = 0x0FFF;

// Marks the bytes of a login record's password, and the CRC that covers
// them, as hidden: the frame at offset `at` of the bytes, if it is a login.
void HideLogin(const uint8_t* bytes, size_t size, size_t at, std::vector<bool>& hidden) {
  // The fields are read below without further checks, so a message too short for a header at this
  // offset is left alone.
  if (size < at + frame_layout::kHeaderSize) return;
  const uint8_t* frame = bytes + at;
  if (frame[frame_layout::kStartMark] != kStartMark || FrameCommand(frame) != kLoginCommand) return;
  const size_t password = at + frame_layout::kPayload + login_layout::kPassword;
  for (size_t i = password; i < password + login_layout::kPasswordSize && i < size; ++i) {
    hidden[i] = true;
  }
  // The CRC is hidden too, because with the other covered bytes printed it would let a guessed
  // password be checked. Its place comes from the Length field, which nothing has validated here,
  // so the loop also stops at size.
  const size_t crc = at + FrameWireSize(frame) - frame_layout::kCrcSize;
  for (size_t i = crc; i < crc + frame_layout::kCrcSize && i < size; ++i) hidden[i] = true;
}

// Needs 15 readable bytes, which Heading checks. The status bits are masked off before the name is
// looked up: 0x40A5 prints as operation 165, and Heading prints its status 4 separately.
std::string Header(const uint8_t* frame) {
  const uint16_t operation = FrameOperation(frame);
  const uint16_t command = FrameCommand(frame);
  return "Command " + std::to_string(command) + (command == kLoginCommand ? " (login)" : "") +
         " Operation " + std::to_string(operation & kOperationBits) + " (" +
         OperationName(operation & kOperationBits) + ") Length " +
         std::to_string(FrameLength(frame)) + " RecordCount " +
         std::to_string(FrameRecordCount(frame)) + " RecordSize " +
         std::to_string(FrameRecordSize(frame));
}

std::string Heading(WireDirection direction, const uint8_t* bytes, size_t size) {
  std::string text = (direction == WireDirection::Sent ? "=> sent " : "<= received ") +
                     std::to_string(size) + " bytes";
  // A reply needs 16 bytes, the mark and a full header. Only size and marks are tested, not
  // Length, so a message cut off in its payload still gets its header decoded.
  if (size >= reply_layout::kFrame + frame_layout::kHeaderSize && bytes[0] == kReplyMark &&
      bytes[reply_layout::kStartMark] == kStartMark) {
    const uint8_t* frame = bytes + reply_layout::kFrame;
    return text + ": reply, Status " + std::to_string(FrameOperation(frame) >> 12) + " " +
           Header(frame);
  }
  // The relay's plain login answer opens with the start mark and is therefore described here, as a
  // frame without a status.
  if (size >= frame_layout::kHeaderSize && bytes[0] == kStartMark) {
    return text + ": frame, " + Header(bytes);
  }
  return text + (size == 0 ? "" : ": no frame header");
}

}  // namespace

const char* OperationName(uint16_t operation) {
  if (operation < kOperationBase) return "unknown";
  // BuildFrameHeader adds kOperationBase to the code, so it is taken off again before the
  // comparison.
  switch (operation - kOperationBase) {
    case OpWrite:
      return "write";
    case OpDelete:
      return "delete";
    case OpReadBlock:
      return "read block";
    case OpReadRecord:
      return "read record";
    case OpReadNamed:
      return "read by key";
    case OpClear:
      return "clear";
    case OpDeleteAll:
      return "delete all";
    default:
      return "unknown";
  }
}

std::string FormatWireEvent(const std::string& prefix, WireDirection direction,
                            const uint8_t* bytes, size_t size) {
  std::vector<bool> hidden(size, false);
  // A sent frame starts at offset 0 and the frame of a reply at offset 1. Both places are tried
  // whatever the direction, and the start mark and command decide whether anything is hidden. This
  // has to happen before the bytes are printed.
  HideLogin(bytes, size, 0, hidden);
  HideLogin(bytes, size, reply_layout::kFrame, hidden);

  static const char kDigits[] = "0123456789abcdef";
  const char* mark = direction == WireDirection::Sent ? "=>" : "<=";
  std::string text = prefix + " " + Heading(direction, bytes, size) + "\n";
  for (size_t line = 0; line < size; line += kBytesPerLine) {
    text += prefix + " " + mark + " ";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(line >> shift) & 15];
    text += ":";
    for (size_t i = line; i < size && i < line + kBytesPerLine; ++i) {
      text += ' ';
      if (hidden[i]) {
        text += "**";
      } else {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
      }
    }
    text += "\n";
  }
  return text;
}

}  // namespace veltrax
