// The blocks and records of a frame file, read as a send takes them: whole
// blocks with a frame a send sends; others are read for their header only.
#include "records/frame_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"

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

}  // namespace
}  // namespace veltrax::records
