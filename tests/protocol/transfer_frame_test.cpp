/*
 * Pins down the frame format from the checksum up: first the CRC, then building and sealing, then
 * the checks on frames and replies that arrive. BuildFrameHeader writes the 15 header bytes, the
 * payload sits behind them, and SealFrame adds the CRC last because it covers everything after the
 * start mark. Length is RecordCount x RecordSize + 8, and the frame takes Length + 9 bytes.
 * RawHeader and Reply supply headers that the validity tests accept, bend or reject.
 */
#include "protocol/transfer_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace veltrax {
namespace {

using Bytes = std::vector<uint8_t>;

// 0x31C3 is the well-known check value for polynomial 0x1021 with a starting value of 0 and the
// high bit first. Table entry 1 is therefore the polynomial itself, and no input gives the
// starting value 0.
TEST(FrameCrc16, CheckValueAndTable) {
  const char* text = "123456789";
  EXPECT_EQ(FrameCrc16(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
  EXPECT_EQ(FrameCrc16(nullptr, 0), 0);
  EXPECT_EQ(FrameCrcTable()[0], 0x0000);
  EXPECT_EQ(FrameCrcTable()[1], 0x1021);
  EXPECT_EQ(FrameCrcTable()[255], 0x1EF0);
}

// The CRC runs eight bytes per step; every length, whatever its remainder,
// must give what the bit-by-bit definition gives.
TEST(FrameCrc16, MatchesTheBitwiseDefinitionAtEveryLength) {
  const auto bitwise = [](const uint8_t* p, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
      // Each byte enters at the top of the register, and the bits leave from the top as well.
      crc ^= static_cast<uint16_t>(p[i] << 8);
      for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
  };
  Bytes bytes(1500);
  uint32_t seed = 12345;
  // A fixed seed gives the same bytes on every run. The unsigned multiplication wraps by
  // definition, and the top byte is taken because the low bits of such a generator repeat quickly.
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  // The lengths leave remainders 0, 1, 3, 4 and 7 after steps of eight, and 1 and 7 have no full
  // step at all. 1497 is what the CRC covers in a 1500-byte frame.
  for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{16}, size_t{17},
                   size_t{100}, size_t{1483}, size_t{1497}}) {
    EXPECT_EQ(FrameCrc16(bytes.data(), static_cast<uint16_t>(n)), bitwise(bytes.data(), n)) << n;
  }
}

TEST(TransferFrame, EmptyFrameMatchesItsExactBytes) {
  uint8_t frame[kFrameBlockSize];
  // With 0xEE underneath, the zeros expected at bytes 7 and 12 to 14 must have been written by the
  // header.
  std::memset(frame, 0xEE, sizeof frame);
  BuildFrameHeader(frame, 1207, 0, OpWrite, 0);
  ASSERT_TRUE(SealFrame(frame));
  // Length 8 is stored low byte first, as are Command 1207 (0x04B7) and Operation 3552 (0x0DE0);
  // the CRC 0x0470 alone goes high byte first.
  const Bytes expected = {0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB7,
                          0x04, 0xE0, 0x0D, 0x00, 0x00, 0x00, 0x04, 0x70};
  EXPECT_EQ(Bytes(frame, frame + 17), expected);
  EXPECT_EQ(frame[17], 0xEE) << "nothing written behind the CRC";
  EXPECT_EQ(FrameWireSize(frame), 17u);
  EXPECT_TRUE(IsValidFrame(frame, 17));
}

// A payload shape with the sizes it must lead to: 7 records of 200 bytes give 1400, so length is
// 1408 and wire_size 1417.
struct ShapeCase {
  uint16_t record_count;
  uint16_t record_size;
  uint16_t length;
  size_t wire_size;
};

// Header fields, CRC position and coverage for frames of several shapes; the
// payload is a pattern that the header and the seal must leave alone.
TEST(TransferFrame, ShapesLengthsAndCrcPositions) {
  const ShapeCase cases[] = {
      {0, 200, 8, 17},
      {7, 200, 1408, 1417},
      {1, 24, 32, 41},
      {1, 1483, 1491, 1500},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record_count << " x " << c.record_size);
    // The four extra bytes keep frame[c.wire_size] inside the vector when the frame fills all 1500
    // bytes.
    Bytes frame(kFrameBlockSize + 4, 0xEE);
    const size_t payload = static_cast<size_t>(c.record_count) * c.record_size;
    // The payload goes in before the header, so that damage by either later step would show.
    for (size_t i = 0; i < payload; ++i) frame[15 + i] = static_cast<uint8_t>(i * 7 + 1);
    BuildFrameHeader(frame.data(), 1214, c.record_size, OpDelete, c.record_count);
    ASSERT_TRUE(SealFrame(frame.data()));

    EXPECT_EQ(frame[0], 2);
    EXPECT_EQ(FrameLength(frame.data()), c.length);
    EXPECT_EQ(FrameRecordCount(frame.data()), c.record_count);
    EXPECT_EQ(FrameRecordSize(frame.data()), c.record_size);
    EXPECT_EQ(FrameCommand(frame.data()), 1214);
    EXPECT_EQ(FrameOperation(frame.data()), 3553);
    EXPECT_EQ(frame[7] | frame[12] | frame[13] | frame[14], 0);
    for (size_t i = 0; i < payload; ++i) ASSERT_EQ(frame[15 + i], static_cast<uint8_t>(i * 7 + 1));

    EXPECT_EQ(FrameWireSize(frame.data()), c.wire_size);
    // The CRC starts two bytes before the end and covers from byte 1 up to itself: in a 17-byte
    // frame it sits at 15 and covers bytes 1 to 14.
    const size_t crc_at = c.wire_size - 2;
    const uint16_t crc = FrameCrc16(frame.data() + 1, static_cast<uint16_t>(crc_at - 1));
    EXPECT_EQ(frame[crc_at], crc >> 8);
    EXPECT_EQ(frame[crc_at + 1], crc & 0xFF);
    EXPECT_EQ(frame[c.wire_size], 0xEE);

    EXPECT_TRUE(IsValidFrame(frame.data(), c.wire_size));
    EXPECT_FALSE(IsValidFrame(frame.data(), c.wire_size - 1)) << "announced frame must fit";
  }
}

TEST(TransferFrame, HeaderClearsItsOwnBytesOnly) {
  Bytes frame(40, 0xAB);
  BuildFrameHeader(frame.data(), 1999, 25, OpReadBlock, 1);
  EXPECT_EQ(FrameOperation(frame.data()), 3554);
  EXPECT_EQ(frame[7] | frame[12] | frame[13] | frame[14], 0);
  for (size_t i = 15; i < frame.size(); ++i) EXPECT_EQ(frame[i], 0xAB);
}

// A raw header as a peer or a prebuilt file might hold it.
Bytes RawHeader(uint8_t mark, uint16_t length, uint16_t count, uint16_t size, size_t total) {
  // The CRC bytes stay zero, yet the first two cases of ValidityRules pass, so IsValidFrame judges
  // the structure and not the checksum.
  Bytes frame(total, 0);
  frame[0] = mark;
  PutU16Le(&frame[1], length);
  PutU16Le(&frame[3], count);
  PutU16Le(&frame[5], size);
  return frame;
}

TEST(TransferFrame, ValidityRules) {
  struct Case {
    const char* what;
    Bytes frame;
    size_t size;
    bool valid;
  };
  // A valid frame needs the start mark, a Length that matches the product computed without
  // wrapping, and enough bytes. Ten records of 8 bytes give Length 88 and 97 bytes. The case one
  // too long gets 98 bytes, so that only the mismatch can reject it. 1 x 1484 gives Length 1492
  // and 1501 bytes, one more than the block.
  const Case cases[] = {
      {"ten 8-byte records", RawHeader(2, 88, 10, 8, 97), 97, true},
      {"bytes behind the frame are allowed", RawHeader(2, 88, 10, 8, 1500), 1500, true},
      {"wrong start mark", RawHeader(102, 88, 10, 8, 97), 97, false},
      {"Length one short", RawHeader(2, 87, 10, 8, 97), 97, false},
      {"Length one long", RawHeader(2, 89, 10, 8, 98), 98, false},
      // 2 x 32768 + 8 is 65544, which a 16-bit sum would wrap to 8.
      {"product beyond 16 bits", RawHeader(2, 8, 2, 32768, 1500), 1500, false},
      {"product + 8 wraps to 0", RawHeader(2, 0, 1, 65528, 1500), 1500, false},
      {"announces more than the block", RawHeader(2, 1492, 1, 1484, 1500), 1500, false},
      {"fewer bytes than a header", RawHeader(2, 8, 0, 0, 14), 14, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidFrame(c.frame.data(), c.size), c.valid) << c.what;
  }
}

TEST(TransferFrame, SealRefusesInconsistentHeaders) {
  Bytes frame(kFrameBlockSize, 0x11);
  BuildFrameHeader(frame.data(), 1207, 32768, OpWrite, 2);
  // Taken after the header is written, so the comparison shows that a refused seal changes
  // nothing.
  const Bytes before = frame;
  EXPECT_FALSE(SealFrame(frame.data()));
  EXPECT_EQ(frame, before);

  BuildFrameHeader(frame.data(), 1207, 100, OpWrite, 1);
  EXPECT_FALSE(SealFrame(frame.data(), 100)) << "117-byte frame in a 100-byte buffer";
  EXPECT_TRUE(SealFrame(frame.data(), 117));
}

// A reply: ReplyMark, then a frame of count records of size bytes.
Bytes Reply(uint16_t count, uint16_t size, uint16_t operation) {
  Bytes frame(kFrameBlockSize, 0);
  BuildFrameHeader(frame.data(), 1207, size, OpWrite, count);
  // Replaces the whole Operation, status bits included, and must come before the seal that covers
  // it.
  PutU16Le(&frame[10], operation);
  EXPECT_TRUE(SealFrame(frame.data()));
  // The frame first, then the mark in front: growing a one-byte vector by a
  // range insert trips a false array-bounds warning of g++ 12 at -O2.
  Bytes reply(frame.begin(), frame.begin() + FrameWireSize(frame.data()));
  reply.insert(reply.begin(), kReplyMark);
  return reply;
}

TEST(TransferFrame, ReplyValidity) {
  const Bytes good = Reply(1, 20, 0x0DE0);
  ASSERT_EQ(good.size(), 38u);
  EXPECT_TRUE(IsValidReply(good.data(), good.size()));

  Bytes plain(good.begin() + 1, good.end());  // a valid frame, but no ReplyMark
  EXPECT_TRUE(IsValidFrame(plain.data(), plain.size()));
  EXPECT_FALSE(IsValidReply(plain.data(), plain.size()));
  // The mark shifts the start mark to byte 1, so the two checks never accept the same bytes here.
  EXPECT_FALSE(IsValidFrame(good.data(), good.size())) << "a reply is no plain frame";

  Bytes bad_start = good;
  bad_start[1] = 3;
  EXPECT_FALSE(IsValidReply(bad_start.data(), bad_start.size()));

  Bytes bad_length = good;
  PutU16Le(&bad_length[2], 29);
  EXPECT_FALSE(IsValidReply(bad_length.data(), bad_length.size()));

  // RecordSize claims more than arrived: 1 x 100 announced, 38 bytes received.
  Bytes claims = good;
  PutU16Le(&claims[2], 108);
  PutU16Le(&claims[6], 100);
  // The missing bytes are filled with zeros so that 118 bytes (108 + 10) can really be read. The
  // old CRC no longer belongs to them, and the reply still counts as valid.
  claims.resize(kFrameBlockSize, 0);
  EXPECT_FALSE(IsValidReply(claims.data(), 38));
  EXPECT_TRUE(IsValidReply(claims.data(), 118));

  const Bytes empty = Reply(0, 0, 0x1DE0);
  ASSERT_EQ(empty.size(), 18u);
  // The status 1 in the top bits of 0x1DE0 has no influence on validity.
  EXPECT_TRUE(IsValidReply(empty.data(), 18));
  EXPECT_FALSE(IsValidReply(empty.data(), 17));
  // Fourteen bytes are never a reply, even when they look like the start of one.
  const Bytes start = {102, 2, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0x04, 0xE0, 0x0D, 0, 0, 0, 0, 0};
  EXPECT_FALSE(IsValidReply(start.data(), 14));
}

}  // namespace
}  // namespace veltrax
