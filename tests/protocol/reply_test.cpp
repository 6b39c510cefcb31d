#include "protocol/reply.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrax {
namespace {

// Until five bytes are in, a known first byte gives an extent of 5, or the capacity if that is
// smaller. After that the extent comes from Length: 0x0580 is 1408, so the reply takes 1418 bytes.
// An unknown first byte, or a total above the capacity, gives back the received count, so a reader
// does not wait for bytes that cannot be stored.
TEST(ReplyExtent, WhatCompletesAReply) {
  const struct {
    const char* what;
    std::vector<uint8_t> head;
    int received;
    int capacity;
    int expected;
  } cases[] = {
      {"scale reply, Length 8", {102, 2, 8, 0, 0}, 5, 1500, 18},
      {"scale reply, Length 1408", {102, 2, 0x80, 0x05, 7}, 5, 1500, 1418},
      {"login answer, Length 32", {2, 32, 0, 1, 0}, 5, 1500, 41},
      {"mark only: wait for the Length", {102, 0, 0, 0, 0}, 1, 1500, 5},
      {"start mark only", {2, 0, 0, 0, 0}, 3, 1500, 5},
      {"other first byte: as it is", {0x55, 2, 8, 0, 0}, 3, 1500, 3},
      {"zero first byte", {0, 0, 0, 0, 0}, 14, 1500, 14},
      {"announced beyond the buffer: as it is, never waited for", {102, 2, 100, 0, 0}, 5, 50, 5},
      {"Length 65535 can never fit 1500 bytes", {102, 2, 0xFF, 0xFF, 0}, 20, 1500, 20},
      {"login answer beyond the buffer", {2, 0xFF, 0xFF, 1, 0}, 5, 1500, 5},
      {"announced exactly the buffer", {102, 2, 40, 0, 0}, 5, 50, 50},
      {"tiny buffer", {102, 0, 0, 0, 0}, 2, 3, 3},
      {"more than announced arrived", {102, 2, 8, 0, 0}, 30, 1500, 18},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer = c.head;
    // The capacity is only a number passed in; the vector itself holds 64 bytes, enough for the
    // largest received count of 30.
    buffer.resize(64, 0);
    EXPECT_EQ(ReplyExtent(buffer.data(), c.received, c.capacity), c.expected) << c.what;
  }
}

using Bytes = std::vector<uint8_t>;

// A reply of count records of size bytes, each byte its offset, sealed; the
// top four bits of Operation carry status.
Bytes SealedReply(uint16_t count, uint16_t size, uint8_t status) {
  Bytes frame(kFrameBlockSize, 0);
  BuildFrameHeader(frame.data(), 1207, size, OpWrite, count);
  // The cast keeps the product out of int, which two large 16-bit factors could overflow.
  for (size_t i = 0; i < static_cast<size_t>(count) * size; ++i) {
    frame[frame_layout::kPayload + i] = static_cast<uint8_t>(i);
  }
  // Status 4 gives 0x4DE0 here. This has to happen before the seal, because the CRC covers
  // Operation.
  PutU16Le(&frame[frame_layout::kOperation],
           static_cast<uint16_t>((status << 12) | (kOperationBase & 0x0FFF)));
  EXPECT_TRUE(SealFrame(frame.data()));
  // Only the bytes the frame occupies are kept, so the size of the result is the exact reply size.
  Bytes reply(frame.begin(), frame.begin() + FrameWireSize(frame.data()));
  reply.insert(reply.begin(), kReplyMark);
  return reply;
}

TEST(ParseReply, ReadsStatusRecordsAndWhatWasChecked) {
  const Bytes record = SealedReply(1, 20, 0);
  const Reply read = ParseReply(record.data(), record.size());
  EXPECT_TRUE(read.opens);
  EXPECT_TRUE(read.whole);
  EXPECT_TRUE(read.crc_holds);
  EXPECT_EQ(read.status, ReplyStatus::Accepted);
  EXPECT_EQ(read.record_count, 1);
  EXPECT_EQ(read.record, record.data() + reply_layout::kPayload);
  EXPECT_EQ(read.record_size, 20u);

  // A reply of no records names a RecordSize but carries none of its bytes.
  const Bytes bare = SealedReply(0, 20, 4);
  const Reply none = ParseReply(bare.data(), bare.size());
  EXPECT_TRUE(none.whole);
  EXPECT_EQ(none.status, ReplyStatus::NoRecord);
  EXPECT_EQ(none.record_count, 0);
  EXPECT_EQ(none.record_size, 0u);
}

TEST(ParseReply, StatusIsTheTopFourBitsWhateverTheLowTwelve) {
  const struct {
    uint16_t operation;
    uint8_t status;
  } cases[] = {{0x1DE0, 1}, {0x2DE0, 2}, {0x4000, 4}, {0x0DE0, 0}, {0xFFFF, 15}, {0x0FFF, 0}};
  for (const auto& c : cases) {
    Bytes reply = SealedReply(0, 0, 0);
    // The CRC is not renewed after this change; whole and status are read from the structure
    // alone.
    PutU16Le(&reply[reply_layout::kOperation], c.operation);
    const Reply read = ParseReply(reply.data(), reply.size());
    ASSERT_TRUE(read.whole) << std::hex << c.operation;
    EXPECT_EQ(static_cast<uint8_t>(read.status), c.status) << std::hex << c.operation;
  }
}

TEST(ParseReply, WhatIsNoReply) {
  const Bytes good = SealedReply(2, 10, 0);
  const Bytes plain(good.begin() + 1, good.end());  // a frame without the mark
  const Bytes cut(good.begin(), good.end() - 1);
  Bytes lying = good;
  PutU16Le(&lying[reply_layout::kRecordCount], 3);  // 3 x 10 + 8 is not Length
  const Bytes noise = {0x55, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes header_only(good.begin(), good.begin() + 16);
  const struct {
    const char* what;
    Bytes bytes;
    bool opens;
    bool valid;  // stands as a reply, its rest missing
    bool records_whole;
  } cases[] = {
      {"nothing", {}, false, false, false},
      {"the relay's plain frame is no scale reply", plain, true, false, false},
      {"one byte short of its Length", cut, true, true, true},
      {"its header alone", header_only, true, true, false},
      {"RecordCount x RecordSize disagrees with Length", lying, true, false, false},
      {"another first byte", noise, false, false, false},
      {"fewer than 15 bytes", Bytes(good.begin(), good.begin() + 14), true, false, false},
  };
  for (const auto& c : cases) {
    const Reply read = ParseReply(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(read.whole) << c.what;
    EXPECT_FALSE(read.crc_holds) << c.what << ": no CRC to check";
    EXPECT_EQ(read.opens, c.opens) << c.what;
    EXPECT_EQ(read.valid, c.valid) << c.what;
    EXPECT_EQ(read.records_whole, c.records_whole) << c.what;
    if (!c.valid) {
      EXPECT_EQ(read.record, nullptr) << c.what;
    }
  }
}

TEST(ParseReply, AFailingCrcIsReportedAndTheReplyStillReadsByItsStructure) {
  for (const uint16_t crc : {0x0000, 0xFFFF}) {
    Bytes reply = SealedReply(1, 8, 0);
    // The CRC is stored high byte first, but both values have two equal bytes, so the
    // little-endian write makes no difference.
    PutU16Le(&reply[reply.size() - 2], crc);
    const Reply read = ParseReply(reply.data(), reply.size());
    EXPECT_TRUE(read.whole);
    EXPECT_FALSE(read.crc_holds) << crc;
    EXPECT_EQ(read.record_size, 8u);
  }
}

TEST(ReplyStatus, WhatRefusesAFrameAndWhatIsBare) {
  EXPECT_FALSE(RefusesFrame(ReplyStatus::Accepted));
  EXPECT_TRUE(RefusesFrame(ReplyStatus::EndOfTable));
  EXPECT_TRUE(RefusesFrame(ReplyStatus::Refused));
  EXPECT_FALSE(RefusesFrame(ReplyStatus::NoRecord));
  EXPECT_FALSE(RefusesFrame(static_cast<ReplyStatus>(3)));
  EXPECT_FALSE(IsBareStatus(ReplyStatus::Accepted));
  EXPECT_TRUE(IsBareStatus(ReplyStatus::EndOfTable));
  EXPECT_FALSE(IsBareStatus(ReplyStatus::Refused));
  EXPECT_TRUE(IsBareStatus(ReplyStatus::NoRecord));
}

TEST(ReplyFraming, IsTheExtentAndTheOpeningByteOfAReply) {
  const MessageFraming& framing = ReplyFraming();
  const Bytes reply = SealedReply(1, 20, 0);
  // Five bytes are enough to work out the full size, 20 + 8 + 10 = 38.
  EXPECT_EQ(framing.extent(reply.data(), 5, 1500), static_cast<int>(reply.size()));
  EXPECT_TRUE(framing.opens_message(kReplyMark));
  EXPECT_TRUE(framing.opens_message(kStartMark));
  EXPECT_FALSE(framing.opens_message(0));
}

}  // namespace
}  // namespace veltrax
