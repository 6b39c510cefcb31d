// The blocks and records of a frame file, read as a send takes them: whole
// blocks with a frame a send sends; others are read for their header only.
#include "records/frame_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {
namespace {

// One sealed block of count records of size bytes, record r filled with
// the byte first + r.
std::string Block(uint16_t command, uint16_t size, uint16_t count, char first) {
  std::string block(kFrameBlockSize, '\0');
  auto* f = reinterpret_cast<uint8_t*>(&block[0]);
  BuildFrameHeader(f, command, size, OpWrite, count);
  for (uint16_t r = 0; r < count; ++r) {
    std::fill_n(f + frame_layout::kPayload + size_t(r) * size, size, uint8_t(first + r));
  }
  EXPECT_TRUE(SealFrame(f));
  return block;
}

TEST(FrameRecords, RecordsComeFromTheFramesASendSendsInOrder) {
  std::string broken = Block(1209, 8, 2, 'x');
  broken[frame_layout::kStartMark] = 3;  // no frame: a send passes it over
  std::string bad_crc = Block(1209, 8, 1, 'm');
  bad_crc[frame_layout::kCounted + FrameLength(reinterpret_cast<const uint8_t*>(bad_crc.data()))] ^=
      1;
  const std::string file = Block(1209, 8, 3, 'a') + broken + bad_crc + Block(1209, 8, 1, 'q');

  const FrameFileRecords read = ReadFrameFileRecords(file);
  EXPECT_EQ(read.frames, 3u);
  EXPECT_EQ(read.most_per_frame, 3);
  const std::vector<std::string> want = {std::string(8, 'a'), std::string(8, 'b'),
                                         std::string(8, 'c'), std::string(8, 'm'),
                                         std::string(8, 'q')};
  EXPECT_EQ(read.records, want);
}

TEST(FrameRecords, EachBlockTellsWhetherASendSendsItAndWhatItsHeaderSays) {
  std::string bad_crc = Block(1207, 20, 1, 'k');
  const size_t crc_at =
      frame_layout::kCounted + FrameLength(reinterpret_cast<const uint8_t*>(bad_crc.data()));
  bad_crc[crc_at + 1] ^= 0x10;
  std::string wrong_length = Block(1214, 10, 2, 'w');
  wrong_length[frame_layout::kRecordCount] = 3;  // 3 x 10 + 8 is not its Length
  const std::string whole = Block(1216, 12, 2, 'r');
  const std::string cut = whole.substr(0, 9);  // a header cut inside its Command field

  const std::vector<FrameBlock> blocks = ReadFrameBlocks(bad_crc + wrong_length + whole + cut);
  ASSERT_EQ(blocks.size(), 4u);
  struct Want {
    size_t offset, size;
    bool sent;
    uint16_t count, record_size, command;
    size_t records;
  };
  const Want want[] = {{0, 1500, true, 1, 20, 1207, 1},
                       {1500, 1500, false, 3, 10, 1214, 0},
                       {3000, 1500, true, 2, 12, 1216, 2},
                       {4500, 9, false, 2, 12, 1216 & 0xFF, 0}};
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(blocks[i].offset, want[i].offset);
    EXPECT_EQ(blocks[i].size, want[i].size);
    EXPECT_EQ(blocks[i].sent, want[i].sent);
    EXPECT_EQ(blocks[i].start_mark, 2);
    EXPECT_EQ(blocks[i].record_count, want[i].count);
    EXPECT_EQ(blocks[i].record_size, want[i].record_size);
    EXPECT_EQ(blocks[i].command, want[i].command);
    EXPECT_EQ(blocks[i].records.size(), want[i].records);
  }
  EXPECT_NE(blocks[0].stored_crc, blocks[0].computed_crc);
  EXPECT_EQ(blocks[2].stored_crc, blocks[2].computed_crc);
  EXPECT_EQ(blocks[2].operation, kOperationBase + OpWrite);
  EXPECT_EQ(blocks[2].records[1], std::string(12, 's'));
  // A short last block is never sent, however whole its frame would be.
  EXPECT_TRUE(ReadFrameFileRecords(whole.substr(0, 1499)).records.empty());
  EXPECT_EQ(ReadFrameFileRecords(std::string()).frames, 0u);
}

namespace fl = frame_layout;

// Each fault a send would meet in a block, by the first test it fails; only
// a block a send sends carries records.
TEST(FrameRecords, EachBlockNamesTheFirstFaultASendWouldMeet) {
  struct Case {
    const char* name;
    void (*spoil)(std::string& block);
    FrameFault fault;
    bool sent;
  };
  const Case cases[] = {
      {"sound", [](std::string&) {}, FrameFault::None, true},
      {"start mark", [](std::string& b) { b[fl::kStartMark] = 3; }, FrameFault::StartMark, false},
      {"length one short",
       [](std::string& b) {
         PutU16Le(reinterpret_cast<uint8_t*>(&b[fl::kLength]), uint16_t(2 * 40 + 8 - 1));
       },
       FrameFault::LengthDisagrees, false},
      {"a record byte changed after sealing", [](std::string& b) { b[fl::kPayload + 5] ^= 1; },
       FrameFault::CrcDiffers, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string block = Block(1214, 40, 2, '0');
    c.spoil(block);
    const FrameBlock read = ReadFrameBlocks(block)[0];
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(read.sent, c.sent);
    EXPECT_EQ(read.records.size(), c.sent ? 2u : 0u);
  }
}

TEST(FrameRecords, ALengthThatDisagreesSaysWhatItShouldBe) {
  std::string block = Block(1214, 40, 2, '0');
  PutU16Le(reinterpret_cast<uint8_t*>(&block[fl::kLength]), 100);
  const FrameBlock read = ReadFrameBlocks(block)[0];
  EXPECT_EQ(read.length, 100);
  EXPECT_EQ(read.expected_length, 2u * 40 + 8);
}

TEST(FrameRecords, AFrameLongerThanItsBlockIsRefusedBeforeItsCrcIsRead) {
  // 1490 bytes of one record: Length agrees (1498) but the frame needs 1507.
  std::string block(kFrameBlockSize, '\0');
  BuildFrameHeader(reinterpret_cast<uint8_t*>(block.data()), 1214, 1490, OpWrite, 1);
  const FrameBlock read = ReadFrameBlocks(block)[0];
  EXPECT_EQ(read.fault, FrameFault::LongerThanBlock);
  EXPECT_EQ(read.frame_size, 1498u + fl::kFrameOverhead);
  EXPECT_EQ(read.stored_crc, 0);
}

// A file that ends inside a block: the block is short whatever it holds,
// and a header cut short reads as zero behind the file's end.
TEST(FrameRecords, AShortBlockIsShortWithWhatHeaderItHas) {
  const std::string whole = Block(1214, 40, 1, '0');
  const FrameBlock cut = ReadFrameBlocks(whole.substr(0, 8))[0];
  EXPECT_FALSE(cut.header_complete);
  EXPECT_EQ(cut.fault, FrameFault::ShortBlock);
  EXPECT_EQ(cut.record_size, 40);
  EXPECT_EQ(cut.command, 0);  // its bytes (8 and 9) lie past the file's end
  const FrameBlock sealed_but_short = ReadFrameBlocks(whole.substr(0, 100))[0];
  EXPECT_TRUE(sealed_but_short.header_complete);
  EXPECT_EQ(sealed_but_short.fault, FrameFault::ShortBlock);
}

TEST(FrameRecords, TheOperationIsNamedAndOnlyAWriteWrites) {
  std::string block = Block(1207, 40, 1, '0');
  auto* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, 1207, 40, OpDelete, 1);
  ASSERT_TRUE(SealFrame(f));
  const FrameBlock deletes = ReadFrameBlocks(block)[0];
  EXPECT_STREQ(deletes.operation_name, "delete");
  EXPECT_FALSE(deletes.writes);
  const FrameBlock writes = ReadFrameBlocks(Block(1207, 40, 1, '0'))[0];
  EXPECT_STREQ(writes.operation_name, "write");
  EXPECT_TRUE(writes.writes);
}

TEST(FrameRecords, ARecordsNumberIsItsFirstFourBytesLittleEndian) {
  EXPECT_EQ(RecordNumberOf(std::string("\x01\x02\x03\x84rest", 8)), 0x84030201u);
  EXPECT_EQ(RecordNumberOf(std::string("\x01\x02\x03", 3)), 0u);
}

// An item is sent as the first 180 bytes of its 480: its line is that of the
// whole record with a zero tail.
TEST(FrameRecords, ASentRecordIsWrittenAsTheWholeRecordWithAZeroTail) {
  std::vector<uint8_t> whole(table1207::kItemRecordSize, 0);
  PutU32Le(whole.data() + table1207::kPluNo, 4711);
  for (size_t i = table1207::kPluNo + 4; i < table1207::kStandardSentSize; ++i) whole[i] = 0x31;
  const std::string sent(reinterpret_cast<const char*>(whole.data()), table1207::kStandardSentSize);
  const LineContext context;
  const std::optional<std::u16string> line = LineOfSentRecord(1207, sent, context);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, WriteItemLine(whole.data(), table1207::kStandardSentSize, context));
  EXPECT_EQ(line->substr(0, 5), u"4711,");

  EXPECT_FALSE(LineOfSentRecord(1999, std::string(1028, 'x'), context).has_value());
  EXPECT_FALSE(LineOfSentRecord(4242, sent, context).has_value());
}

}  // namespace
}  // namespace veltrax::records
