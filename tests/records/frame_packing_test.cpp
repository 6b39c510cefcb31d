#include "records/frame_packing.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system_env.h"
#include "platform/testing/file_fault_env.h"
#include "protocol/transfer_frame.h"
#include "records/send_codecs.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

// A small table: RecordNo (integer) and a UTF-16 name of 16 bytes; a line
// with an empty field 1 is rejected.
constexpr uint16_t kTable = 4242;
constexpr uint16_t kSize = 20;

// Filled through a reference while a conversion runs, so a probe must outlive the parser made from
// it. Its counts add up when it serves several conversions.
struct ParserProbe {
  int calls = 0;
  bool dirty_record_seen = false;
  std::vector<size_t> line_sizes;
};

LineParser ProbeParser(ParserProbe& probe) {
  return [&probe](const HostLine& line, uint8_t* record) {
    ++probe.calls;
    probe.line_sizes.push_back(line.Size());
    // The converter must hand over a buffer that is zero over its full length, not just the 20
    // bytes of this table. The flag is never reset, so one dirty byte in one call still shows at
    // the end.
    for (size_t i = 0; i < kRecordBufferSize; ++i) probe.dirty_record_seen |= record[i] != 0;
    // Leave the buffer dirty, so a converter that does not clear it shows.
    std::memset(record + kSize, 0xEE, kRecordBufferSize - kSize);
    // The refusal comes after the buffer was dirtied, so clearing is also put to the test after a
    // skipped line.
    if (line.Field(1).Trimmed().Empty()) return false;
    StoreInteger(record, 0, line.Field(1));
    StoreUtf16Text(record, 4, 16, line.Field(2));
    return true;
  };
}

PackingPlan Plan(uint16_t per_frame, uint16_t operation = OpWrite) {
  PackingPlan plan;
  plan.command = kTable;
  plan.record_size = kSize;
  plan.records_per_frame = per_frame;
  plan.operation = operation;
  return plan;
}

std::string NumberedLines(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + ",n" + std::to_string(i) + end;
  return text;
}

struct Converted {
  int32_t result;
  std::string frames;
};

Converted Convert(const TempDir& dir, const std::string& host_bytes, const PackingPlan& plan,
                  ParserProbe& probe) {
  dir.Write("host.txt", host_bytes);
  int32_t result = ConvertHostFile(testing::GbkEnv(), dir.Path16() + u"host.txt",
                                   dir.Path16() + u"frames.bin", plan, ProbeParser(probe))
                       .frames;
  return {result, dir.Read("frames.bin")};
}

const uint8_t* Block(const std::string& frames, size_t i) {
  return reinterpret_cast<const uint8_t*>(frames.data()) + i * kFrameBlockSize;
}

TEST(FramePacking, FifteenLinesAtSevenPerFrameMakeThreeSealedBlocks) {
  TempDir dir;
  ParserProbe probe;
  Converted c = Convert(dir, NumberedLines(15), Plan(7, OpDelete), probe);
  ASSERT_EQ(c.result, 3);
  ASSERT_EQ(c.frames.size(), 3 * kFrameBlockSize);
  EXPECT_EQ(probe.calls, 15);
  EXPECT_FALSE(probe.dirty_record_seen);
  const uint16_t counts[] = {7, 7, 1};
  // The number runs on across frames, so a record lost, doubled or moved at a frame's edge shows:
  // the second block must start with 8 and the third hold 15.
  uint32_t next_no = 1;
  for (size_t b = 0; b < 3; ++b) {
    const uint8_t* frame = Block(c.frames, b);
    ASSERT_TRUE(IsValidFrame(frame, kFrameBlockSize)) << b;
    EXPECT_EQ(FrameRecordCount(frame), counts[b]);
    EXPECT_EQ(FrameRecordSize(frame), kSize);
    EXPECT_EQ(FrameCommand(frame), kTable);
    EXPECT_EQ(FrameOperation(frame), kOperationBase + OpDelete);
    // The CRC behind the payload is the frame's own, high byte first.
    const size_t payload = counts[b] * kSize;
    // The checksum leaves out the frame's first byte and is stored directly behind the payload:
    // with seven records of 20 bytes it lies at offsets 155 and 156.
    const uint16_t crc = FrameCrc16(frame + 1, static_cast<uint16_t>(FrameLength(frame) + 6));
    EXPECT_EQ(frame[15 + payload], crc >> 8);
    EXPECT_EQ(frame[16 + payload], crc & 0xFF);
    for (size_t r = 0; r < counts[b]; ++r, ++next_no) {
      const uint8_t* record = frame + 15 + r * kSize;
      EXPECT_EQ(GetU32Le(record), next_no);
      EXPECT_EQ(record[4], 'n');
    }
    // Nothing of the parser's scribbling behind the record, and zeros behind the frame.
    for (size_t i = 17 + payload; i < kFrameBlockSize; ++i) ASSERT_EQ(frame[i], 0) << b << ":" << i;
  }
}

TEST(FramePacking, RejectedLinesAreSkippedAndAFullLastFrameHasNoEmptyFollower) {
  TempDir dir;
  ParserProbe probe;
  Converted c = Convert(dir, "1,a\n,skipped\n \t,blank\n2,b\n3,c\n4,d\n", Plan(2), probe);
  EXPECT_EQ(c.result, 2);
  EXPECT_EQ(probe.calls, 6);
  ASSERT_EQ(c.frames.size(), 2 * kFrameBlockSize);
  EXPECT_EQ(GetU32Le(Block(c.frames, 0) + 15), 1u);
  EXPECT_EQ(GetU32Le(Block(c.frames, 0) + 15 + kSize), 2u);
  EXPECT_EQ(GetU32Le(Block(c.frames, 1) + 15 + kSize), 4u);
}

TEST(FramePacking, AnEightBitFileAndItsUtf16TwinGiveTheSameFrameFile) {
  TempDir a, b;
  ParserProbe pa, pb;
  const std::u16string text = u"7,\u79E4\u540D\r\n8, abc \r\n,none\r\n9,\u5B8B\u4F53";
  const std::string ansi = "7,\xB3\xD3\xC3\xFB\r\n8, abc \r\n,none\r\n9,\xCB\xCE\xCC\xE5";
  Converted from_ansi = Convert(a, ansi, Plan(2), pa);
  Converted from_wide = Convert(b, Utf16LeBytes(text, true), Plan(2), pb);
  EXPECT_EQ(from_ansi.result, 2);
  EXPECT_EQ(from_wide.result, 2);
  EXPECT_EQ(from_ansi.frames, from_wide.frames);
  // Equal files could still be equally wrong, so this pins the stored name: the GBK bytes B3 D3
  // must have become the single unit 79E4.
  EXPECT_EQ(GetU16Le(Block(from_ansi.frames, 0) + 15 + 4), 0x79E4);
}

TEST(FramePacking, TheLastLineNeedsNoLineEndAndAClosingOneAddsNothing) {
  TempDir dir;
  ParserProbe open_end, closed_end;
  // Thirty bytes are the 15 in front of the records and the first 15 of record 1; the calls and
  // the count below cover the second line.
  EXPECT_EQ(Convert(dir, "1,a\n2,b", Plan(7), open_end).frames.substr(0, 30),
            Convert(dir, "1,a\n2,b\n", Plan(7), closed_end).frames.substr(0, 30));
  // Must be read before the conversion further down, which uses open_end again and adds two more
  // calls.
  EXPECT_EQ(open_end.calls, 2);
  EXPECT_EQ(closed_end.calls, 2);
  EXPECT_EQ(FrameRecordCount(Block(Convert(dir, "1,a\n2,b", Plan(7), open_end).frames, 0)), 2);
}

// The mark is not trimmed away, so the first field is not empty and its line is kept as a record
// instead of being refused.
TEST(FramePacking, AUtf8MarkBelongsToTheFirstField) {
  TempDir dir;
  ParserProbe probe;
  Converted c = Convert(dir,
                        "\xEF\xBB\xBF"
                        "12,a\n13,b\n",
                        Plan(7), probe);
  ASSERT_EQ(c.result, 1);
  EXPECT_EQ(GetU32Le(Block(c.frames, 0) + 15), 0u);  // "\xEF\xBB\xBF" "12" is no integer
  EXPECT_EQ(GetU32Le(Block(c.frames, 0) + 15 + kSize), 13u);
}

// The long line has 2 + 2998 characters and a line feed, 3001 in all. Just two sizes in the probe
// show that it came in one piece and left no remains for the next call.
TEST(FramePacking, ALineLongerThanTheLineBufferIsOfferedOnce) {
  TempDir dir;
  ParserProbe probe;
  const std::string long_line = "5," + std::string(2998, 'x');
  Converted c = Convert(dir, long_line + "\n6,y\n", Plan(7), probe);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(probe.line_sizes, (std::vector<size_t>{3001, 4}));
  EXPECT_EQ(FrameRecordCount(Block(c.frames, 0)), 2);
}

TEST(FramePacking, EmptyFilesGiveNoFrames) {
  TempDir dir;
  ParserProbe probe;
  for (const std::string& bytes : {std::string(), std::string("\xFF\xFE"), std::string(",\n,\n")}) {
    Converted c = Convert(dir, bytes, Plan(7), probe);
    EXPECT_EQ(c.result, 0);
    EXPECT_TRUE(c.frames.empty());
    EXPECT_TRUE(dir.Exists("frames.bin"));
  }
}

// Each failure comes with the system's error of its own file call: the host
// file's, the frame file's, or none for a plan of the converter's own.
TEST(FramePacking, FailuresToOpenOrCreate) {
  TempDir dir;
  ParserProbe probe;
  const FrameFileResult absent =
      ConvertHostFile(platform::SystemEnv(), dir.Path16() + u"absent.txt",
                      dir.Path16() + u"frames.bin", Plan(7), ProbeParser(probe));
  EXPECT_EQ(absent.frames, kHostFileNotOpened);
  EXPECT_EQ(absent.error, ENOENT);
  EXPECT_FALSE(dir.Exists("frames.bin"));
  dir.Write("host.txt", NumberedLines(3));
  const FrameFileResult uncreated =
      ConvertHostFile(platform::SystemEnv(), dir.Path16() + u"host.txt",
                      dir.Path16() + u"missing/frames.bin", Plan(7), ProbeParser(probe));
  EXPECT_EQ(uncreated.frames, kFrameFileFailed);
  EXPECT_EQ(uncreated.error, ENOENT);
  EXPECT_EQ(probe.calls, 0);
  // A plan whose frames cannot fit a block is refused the same way.
  const FrameFileResult unfit =
      ConvertHostFile(platform::SystemEnv(), dir.Path16() + u"host.txt",
                      dir.Path16() + u"frames.bin", Plan(75), ProbeParser(probe));
  EXPECT_EQ(unfit.frames, kFrameFileFailed);
  EXPECT_EQ(unfit.error, 0);
}

// A disk that fills, and a frame file that cannot be made, at each of the
// file calls a conversion makes: every one fails the conversion with the
// system's error of the first failure, whatever was written before it.
TEST(FramePacking, AFrameFileThatCannotBeWrittenWholeFails) {
  struct Case {
    const char* name;
    platform::testing::FileCall call;
    int nth;
    bool and_after;
    int lines;
  };
  using platform::testing::FileCall;
  const Case cases[] = {
      {"the first block's write", FileCall::Write, 1, true, 15},
      {"a later block's write", FileCall::Write, 2, false, 15},
      {"the flush a single block meets", FileCall::Flush, 1, false, 1},
      {"the close's flush", FileCall::Flush, 2, false, 1},
      {"the frame file's opening", FileCall::Open, 2, false, 15},  // the host file opens first
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("host.txt", NumberedLines(c.lines));
    platform::testing::FileFaultEnv env(platform::SystemEnv());
    env.Fail(c.call, c.nth, c.and_after, 28);
    ParserProbe probe;
    const FrameFileResult converted = ConvertHostFile(
        env, dir.Path16() + u"host.txt", dir.Path16() + u"frames.bin", Plan(7), ProbeParser(probe));
    EXPECT_EQ(converted.frames, kFrameFileFailed) << c.name;
    EXPECT_EQ(converted.error, 28) << c.name;
    EXPECT_GE(env.Calls(c.call), c.nth) << c.name;
  }
}

TEST(FrameFileWriter, WritesGivenFramesAsZeroFilledBlocks) {
  TempDir dir;
  FrameFileWriter writer(platform::SystemEnv());
  ASSERT_TRUE(writer.Create(dir.Path16() + u"list.bin"));
  const uint8_t record[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(writer.WriteRecords(1818, 7, OpClear, record, 1));
  std::array<uint8_t, kFrameBlockSize> frame{};
  BuildFrameHeader(frame.data(), 1262, 0, OpDeleteAll, 0);
  ASSERT_TRUE(SealFrame(frame.data()));
  EXPECT_TRUE(writer.WriteFrame(frame.data()));
  const FrameFileResult finished = writer.Finish();
  EXPECT_EQ(finished.frames, 2);
  EXPECT_EQ(finished.error, 0);
  const std::string file = dir.Read("list.bin");
  ASSERT_EQ(file.size(), 2 * kFrameBlockSize);
  EXPECT_EQ(FrameCommand(Block(file, 0)), 1818);
  EXPECT_EQ(FrameOperation(Block(file, 0)), kOperationBase + OpClear);
  EXPECT_EQ(std::memcmp(Block(file, 0) + 15, record, 7), 0);
  EXPECT_EQ(std::memcmp(Block(file, 1), frame.data(), kFrameBlockSize), 0);
}

TEST(FrameFileWriter, AFrameThatDoesNotFitMakesTheFileFail) {
  TempDir dir;
  FrameFileWriter writer(platform::SystemEnv());
  ASSERT_TRUE(writer.Create(dir.Path16() + u"list.bin"));
  const std::vector<uint8_t> records(1484, 0);
  EXPECT_FALSE(writer.WriteRecords(kTable, 1484, OpWrite, records.data(), 1));
  EXPECT_TRUE(writer.WriteRecords(kTable, 1483, OpWrite, records.data(), 1));
  const FrameFileResult unfit = writer.Finish();
  EXPECT_EQ(unfit.frames, kFrameFileFailed);
  EXPECT_EQ(unfit.error, 0);  // no file call failed

  // The opening's error outlives the writes that fail after it.
  FrameFileWriter never_created(platform::SystemEnv());
  EXPECT_FALSE(never_created.Create(dir.Path16() + u"no/such/folder.bin"));
  EXPECT_FALSE(never_created.WriteRecords(kTable, 1, OpWrite, records.data(), 1));
  const FrameFileResult uncreated = never_created.Finish();
  EXPECT_EQ(uncreated.frames, kFrameFileFailed);
  EXPECT_EQ(uncreated.error, ENOENT);
}

}  // namespace
}  // namespace veltrax::records
