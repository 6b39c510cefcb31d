/*
 * Compares the text of a wire trace with what was sent or received: a heading that names the
 * bytes, then hex lines of sixteen with their offsets. Frame builds sealed frames cut to their
 * exact size, and Format passes them on under the label "P" that starts each line. The login test
 * additionally demands that the password and the CRC appear as asterisks, in both directions,
 * while the other fields stay readable.
 */
#include "protocol/wire_trace_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/login.h"
#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint16_t command, uint16_t operation, uint16_t size, uint16_t count, uint8_t fill) {
  Bytes frame(kFrameBlockSize, 0);
  BuildFrameHeader(frame.data(), command, size, operation, count);
  for (size_t i = 0; i < size_t(size) * count; ++i) frame[frame_layout::kPayload + i] = fill;
  // The seal comes after the payload it covers, and the cut comes after the seal, since the CRC is
  // the end of the frame.
  SealFrame(frame.data());
  frame.resize(FrameWireSize(frame.data()));
  return frame;
}

// The high four bits come first. The test has its own conversion, so the expected text does not
// depend on the formatter.
std::string HexByte(uint8_t b) { return {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]}; }

std::string Format(WireDirection direction, const Bytes& bytes) {
  return FormatWireEvent("P", direction, bytes.data(), bytes.size());
}

TEST(WireTraceFormat, AFrameSentIsItsDecodedHeaderThenItsBytesSixteenALine) {
  const Bytes frame = Frame(1207, OpReadRecord, 4, 1, 0x2A);  // 21 bytes
  EXPECT_EQ(Format(WireDirection::Sent, frame),
            "P => sent 21 bytes: frame, Command 1207 Operation 3555 (read record) Length 12 "
            "RecordCount 1 RecordSize 4\n"
            "P => 0000: 02 0c 00 01 00 04 00 00 b7 04 e3 0d 00 00 00 2a\n"
            "P => 0010: 2a 2a 2a " +
                HexByte(frame[19]) + " " + HexByte(frame[20]) + "\n");
}

TEST(WireTraceFormat, RepliesAndOtherBytesAreNamedAsWhatTheyAre) {
  // A reply: the mark 102 ahead of a frame whose Operation carries status 2.
  Bytes reply = Frame(1208, OpWrite, 0, 0, 0);
  // The CRC is not renewed, and the bytes are still expected to be named a reply. The heading
  // shows the status apart from Operation, which reads 3552 and not 0x2DE0.
  PutU16Le(reply.data() + frame_layout::kOperation, uint16_t((2 << 12) | (kOperationBase + 0)));
  reply.insert(reply.begin(), kReplyMark);
  const struct {
    WireDirection direction;
    Bytes bytes;
    std::string heading;
  } cases[] = {
      {WireDirection::Received, reply,
       "P <= received 18 bytes: reply, Status 2 Command 1208 Operation 3552 (write) Length 8 "
       "RecordCount 0 RecordSize 0\n"},
      {WireDirection::Received, Bytes{0x66, 0x02, 0x08},
       "P <= received 3 bytes: no frame header\n"},
      {WireDirection::Received, Bytes(20, 0x55), "P <= received 20 bytes: no frame header\n"},
      {WireDirection::Sent, Frame(1216, 7, 0, 0, 0),
       "P => sent 17 bytes: frame, Command 1216 Operation 3559 (clear) Length 8 RecordCount 0 "
       "RecordSize 0\n"},
      {WireDirection::Sent, Frame(4321, 40, 0, 0, 0),
       "P => sent 17 bytes: frame, Command 4321 Operation 3592 (unknown) Length 8 RecordCount 0 "
       "RecordSize 0\n"},
  };
  // Only the start of the text is compared, which leaves the hex lines to the count below.
  for (const auto& c : cases) {
    const std::string text = Format(c.direction, c.bytes);
    EXPECT_EQ(text.substr(0, c.heading.size()), c.heading);
    // One hex line per 16 bytes after the heading.
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    // The division rounds up: 18 bytes need two hex lines, so with the heading there are three.
    EXPECT_EQ(lines, 1 + (c.bytes.size() + 15) / 16) << text;
  }
}

TEST(WireTraceFormat, TheLoginPasswordAndItsChecksumNeverShow) {
  const std::string password = "Zq7secretPW1";  // all 12 bytes go
  Bytes login(kFrameBlockSize);
  // The frame is built in a full block and then cut to the 41 bytes that BuildLoginFrame reports.
  login.resize(BuildLoginFrame(4711, password, login.data()));
  // The relay's answer: the same record with LoginResult 3, as a plain frame.
  Bytes answer = login;
  PutU32Le(answer.data() + login_layout::kResultInFrame, kLoginAccepted);
  // Keeps the CRC true to the new result, so the answer is a properly sealed frame.
  SealFrame(answer.data(), answer.size());

  std::string password_hex;
  for (const char c : password) password_hex += HexByte(uint8_t(c));
  for (const auto& [direction, bytes] :
       {std::pair{WireDirection::Sent, login}, std::pair{WireDirection::Received, answer}}) {
    const std::string text = Format(direction, bytes);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("Command 3331 (login)"), std::string::npos);
    // Bytes 19 to 30 are the password, 39 and 40 the CRC over it; byte 31
    // is the LoginResult, 0 asked, 3 answered.
    const bool sent = direction == WireDirection::Sent;
    // The ID 4711 is stored as 67 12 00 00 from byte 15, so its last three bytes open this line.
    // Twelve masked bytes follow, and byte 31 closes it.
    EXPECT_NE(text.find(std::string("P ") + (sent ? "=>" : "<=") +
                        " 0010: 12 00 00 ** ** ** ** ** ** ** ** ** ** ** ** " +
                        (sent ? "00" : "03") + "\n"),
              std::string::npos);
    // Bytes 32 to 38 are the rest of the result and the reserved field. The CRC is masked because,
    // with the other fields readable, it would tell something about the password.
    EXPECT_NE(text.find("0020: 00 00 00 00 00 00 00 ** **\n"), std::string::npos);
    EXPECT_EQ(text.find(password), std::string::npos);
    // No run of the password's hex survives, with or without the blanks.
    std::string squeezed;
    for (const char c : text) {
      if (c != ' ') squeezed += c;
    }
    // Six digits are the first three password bytes, so a mask that starts too late is caught as
    // well.
    EXPECT_EQ(squeezed.find(password_hex.substr(0, 6)), std::string::npos);
  }
  // The scale ID is no secret and stays readable: 4711 = 0x1267.
  EXPECT_NE(Format(WireDirection::Sent, login)
                .find("0000: 02 20 00 01 00 18 00 00 03 0d e0 0d "
                      "00 00 00 67\n"),
            std::string::npos);
}

TEST(WireTraceFormat, OperationNames) {
  // The argument is the full Operation value with its base, but without status: bits above the low
  // twelve make it unknown, and so does a bare 12.
  EXPECT_STREQ(OperationName(kOperationBase + OpDelete), "delete");
  EXPECT_STREQ(OperationName(kOperationBase + OpReadBlock), "read block");
  EXPECT_STREQ(OperationName(uint16_t((3 << 12) | (kOperationBase + OpReadBlock))), "unknown");
  EXPECT_STREQ(OperationName(kOperationBase + OpReadNamed), "read by key");
  EXPECT_STREQ(OperationName(kOperationBase + OpDeleteAll), "delete all");
  EXPECT_STREQ(OperationName(12), "unknown");
}

}  // namespace
}  // namespace veltrax
