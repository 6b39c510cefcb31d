/*
 * Builds login frames and compares them byte by byte, then reads the result field back out of
 * frames shaped like the relay's answer. A frame is a 15-byte header, a 24-byte record (ID at 15,
 * password at 19, result at 31, a reserved field at 35) and a two-byte CRC at 39, 41 bytes in all.
 * Answer supplies the frames that the result test reads, whole or damaged.
 */
#include "protocol/login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrax {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(LoginFrame, ExactBytes) {
  // The 0xEE filling shows at frame[41] whether anything was written behind the CRC.
  Bytes frame(kFrameBlockSize, 0xEE);
  ASSERT_EQ(BuildLoginFrame(0x01020304, "abc", frame.data()), 41u);
  Bytes expected = {0x02, 0x20, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x03, 0x0D, 0xE0,
                    0x0D, 0,    0,    0,    0x04, 0x03, 0x02, 0x01, 'a',  'b',  'c'};
  expected.resize(39, 0);
  expected.push_back(0x73);  // CRC over bytes 1..38, high byte first
  expected.push_back(0xFE);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 41), expected);
  EXPECT_EQ(frame[41], 0xEE);
  EXPECT_EQ(FrameLength(frame.data()), 32);
  EXPECT_TRUE(IsValidFrame(frame.data(), 41));
}

// Trimming has to come first: cutting "   123456789012345  " to twelve bytes before trimming would
// send only "123456789".
TEST(LoginFrame, PasswordIsTrimmedThenCutToTwelveBytes) {
  const struct {
    std::string password;
    std::string sent;
  } cases[] = {
      {"secret", "secret"},
      {"123456789012345", "123456789012"},
      {"", ""},
      {"  \t ", ""},
      {" \tpass word\r\n", "pass word"},
      {"   123456789012345  ", "123456789012"},
      {std::string("pw\0\0\0\0", 6), "pw"},      // a zero-filled slot field
      {"\xC3\xDC\xC2\xEB", "\xC3\xDC\xC2\xEB"},  // 8-bit text stays as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    uint8_t frame[41];
    BuildLoginFrame(7, c.password, frame);
    // The explicit length keeps the zero padding in the string, so the padding is compared too.
    std::string field(reinterpret_cast<const char*>(frame + 19), 12);
    std::string expected = c.sent;
    expected.resize(12, '\0');
    EXPECT_EQ(field, expected);
    EXPECT_EQ(GetU32Le(frame + 15), 7u);
    EXPECT_EQ(GetU32Le(frame + 31), 0u) << "LoginResult";
    EXPECT_EQ(GetU32Le(frame + 35), 0u) << "reserved";
    const uint16_t crc = FrameCrc16(frame + 1, 38);
    EXPECT_EQ(frame[39], crc >> 8);
    EXPECT_EQ(frame[40], crc & 0xFF);
  }
}

// The relay's answer: a plain login frame carrying result.
Bytes Answer(int32_t result) {
  Bytes frame(41, 0);
  BuildLoginFrame(9, "x", frame.data());
  PutI32Le(&frame[31], result);
  // The CRC covers the result field, so the frame is sealed again after the change.
  SealFrame(frame.data(), frame.size());
  return frame;
}

TEST(LoginFrame, ResultOfTheRelaysAnswer) {
  for (int32_t result : {3, 4, 5, 6, -1}) {
    const Bytes answer = Answer(result);
    EXPECT_EQ(LoginResultOf(answer.data(), answer.size()), result);
  }

  Bytes marked = {kReplyMark};
  const Bytes accepted = Answer(3);
  marked.insert(marked.end(), accepted.begin(), accepted.end());
  EXPECT_EQ(LoginResultOf(marked.data(), marked.size()), std::nullopt) << "ReplyMark ahead";

  EXPECT_EQ(LoginResultOf(accepted.data(), 40), std::nullopt) << "frame cut short";

  // Length 5 plus 9 gives exactly 14 bytes, so the size agrees with Length, but no records need a
  // Length of 8.
  Bytes fourteen(kFrameBlockSize, 0);
  BuildFrameHeader(fourteen.data(), kLoginCommand, 5, OpWrite, 0);
  PutU16Le(&fourteen[1], 5);
  EXPECT_EQ(LoginResultOf(fourteen.data(), 14), std::nullopt);

  // A valid frame without a record ends before the result field.
  Bytes bare(kFrameBlockSize, 0);
  BuildFrameHeader(bare.data(), kLoginCommand, 24, OpWrite, 0);
  SealFrame(bare.data());
  EXPECT_EQ(LoginResultOf(bare.data(), 17), std::nullopt);
}

}  // namespace
}  // namespace veltrax
