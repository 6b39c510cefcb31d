#include "records/table_1216.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/converter.h"
#include "records/frame_packing.h"
#include "records/table_catalog.h"
#include "support/gbk_env.h"
#include "support/table_test_support.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using namespace table1216;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::SplitBlocks;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;
using veltrax::testing::Widen;

using Record = std::array<uint8_t, kRecordSize>;

// Takes the whole field first, because a text of 40 bytes has no terminator. Without a zero byte,
// find gives npos and substr keeps all 40.
std::string Text5Of(const Record& r) {
  std::string text(reinterpret_cast<const char*>(r.data() + kText5), kText5Size);
  return text.substr(0, text.find('\0'));
}

// Stops at the first zero unit or, for a full field, after 28 units; i counts bytes, hence the
// step of 2.
std::u16string Text6Of(const Record& r) {
  std::u16string text;
  for (size_t i = 0; i < kText6Size; i += 2) {
    char16_t unit = static_cast<char16_t>(GetU16Le(r.data() + kText6 + i));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Parses in the line's mode; record is all zero before.
bool Parse(const HostLine& line, Record& r) {
  // The callers pass uninitialized records, and the checks for untouched bytes need a known zero
  // background.
  r.fill(0);
  return ParseTable1216Line(line, r.data());
}

// Builds a record without the parser. Texts longer than their field are cut, and one that fills it
// gets no terminator; shorter ones are followed by zeros from the initializer.
Record MakeRecord(int32_t k1, int32_t k2, int32_t k3, int32_t v4, const std::string& text5,
                  const std::u16string& text6) {
  Record r{};
  PutI32Le(r.data() + kKey1, k1);
  PutI32Le(r.data() + kKey2, k2);
  PutI32Le(r.data() + kKey3, k3);
  PutI32Le(r.data() + kValue4, v4);
  for (size_t i = 0; i < text5.size() && i < kText5Size; ++i)
    r[kText5 + i] = static_cast<uint8_t>(text5[i]);
  // Here i counts units, so the byte offset 2 * i is what must stay below the field size.
  for (size_t i = 0; i < text6.size() && 2 * i < kText6Size; ++i)
    PutU16Le(r.data() + kText6 + 2 * i, text6[i]);
  return r;
}

// One input line with the fields it must give. Both texts are kept 8-bit here; text6 is widened
// before it is compared.
struct AcceptCase {
  std::string line;
  int32_t key1, key2, key3, value4;
  std::string text5;
  std::string text6;
};

TEST(Table1216Parser, AcceptedLinesFillEveryFieldTheSameInBothModes) {
  const AcceptCase cases[] = {
      {"1,7,11,4,AB,Hello, world", 1, 7, 11, 4, "AB", "Hello, world"},
      {"0,1,1,0,a,b\r\n", 0, 1, 1, 0, "a", "b"},
      {" 1,2,3,4,a,b", 1, 2, 3, 4, "a", "b"},  // a blank ahead of a key is allowed
      {"0,\t3, 5,  2,a,b", 0, 3, 5, 2, "a", "b"},
      {"0,1,1,0,,x", 0, 1, 1, 0, "", "x"},  // empty Text5
      {"0,1,1,0,a,", 0, 1, 1, 0, "a", ""},  // empty Text6
      {"0,1,1,0,a,  \r\n", 0, 1, 1, 0, "a", ""},
      {"0,1,1,0, a b ,  c d  ", 0, 1, 1, 0, " a b ", "c d"},      // Text5 untrimmed, Text6 trimmed
      {"0,1,1,0,[<2C>],[<br>]", 0, 1, 1, 0, "[<2C>]", "[<br>]"},  // marks are not decoded
      {"0,1,1,0,a,b,c,,d", 0, 1, 1, 0, "a", "b,c,,d"},
      {"+1,07,011,4,a,b", 1, 7, 11, 4, "a", "b"},
  };
  for (const AcceptCase& c : cases) {
    // The same characters go in once as 8-bit and once as UTF-16 text, so the two modes can't
    // drift apart unnoticed.
    for (const HostLine& line :
         {HostLine::FromAnsi(c.line, &GbkEnv()), HostLine::FromUtf16(Widen(c.line), &GbkEnv())}) {
      SCOPED_TRACE(c.line + (line.mode == TextMode::Ansi ? " (8-bit)" : " (UTF-16)"));
      Record r;
      ASSERT_TRUE(Parse(line, r));
      EXPECT_EQ(GetI32Le(r.data() + kKey1), c.key1);
      EXPECT_EQ(GetI32Le(r.data() + kKey2), c.key2);
      EXPECT_EQ(GetI32Le(r.data() + kKey3), c.key3);
      EXPECT_EQ(GetI32Le(r.data() + kValue4), c.value4);
      EXPECT_EQ(Text5Of(r), c.text5);
      EXPECT_EQ(Text6Of(r), Widen(c.text6));
      // Nothing behind the texts is touched.
      for (size_t i = kText5 + c.text5.size(); i < kText6; ++i) ASSERT_EQ(r[i], 0) << i;
      // Each unit of Text6 takes two bytes, so the untouched part starts at twice its length.
      for (size_t i = kText6 + 2 * c.text6.size(); i < kRecordSize; ++i) ASSERT_EQ(r[i], 0) << i;
    }
  }
}

// The numeric cases step just outside each range: the first key takes 0 to 1, the second 1 to 7,
// the third 1 to 11 and the value 0 to 4. The accepted lines above cover both ends of these
// ranges. The last case has too many digits for an int32_t and must fail rather than wrap into
// range.
TEST(Table1216Parser, RejectsKeysOutOfRangeMalformedOrShortLines) {
  const std::string cases[] = {
      "2,1,1,0,a,b",  "-1,1,1,0,a,b",
      "0,0,1,0,a,b",  "0,8,1,0,a,b",
      "0,1,0,0,a,b",  "0,1,12,0,a,b",
      "0,1,1,-1,a,b", "0,1,1,5,a,b",
      "0,1,1,0,a",     // no fifth comma
      "1 ,1,1,0,a,b",  // a blank behind the digits
      "0,1 ,1,0,a,b", "1x,1,1,0,a,b",
      ",1,1,0,a,b",   " ,1,1,0,a,b",
      "-,1,1,0,a,b",  "0,1.0,1,0,a,b",
      "0,1,1,0",      "",
      "\r\n",         "0,1,99999999999999999999,0,a,b",
  };
  for (const std::string& c : cases) {
    Record r;
    EXPECT_FALSE(Parse(HostLine::FromAnsi(c, &GbkEnv()), r)) << c;
    EXPECT_FALSE(Parse(HostLine::FromUtf16(Widen(c), &GbkEnv()), r)) << c << " (UTF-16)";
  }
}

TEST(Table1216Parser, CutsTextsToTheirFields) {
  Record r;
  // Five bytes more than the field holds; the cut must not spill into Text6, which follows it.
  const std::string text5(45, 'x');
  const std::u16string text6 = u"abcdefghijklmnopqrstuvwxyz0123";  // 30 units
  ASSERT_TRUE(Parse(
      HostLine::FromAnsi("0,1,1,0," + text5 + ",abcdefghijklmnopqrstuvwxyz0123", &GbkEnv()), r));
  // Compares all 40 bytes directly, since the cut text fills the field and leaves no room for a
  // terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + kText5), kText5Size),
            text5.substr(0, 40));
  EXPECT_EQ(Text6Of(r), text6.substr(0, 28));

  // In UTF-16 mode Text5 is the field converted to the code page; in 8-bit
  // mode Text6 is converted from it.
  ASSERT_TRUE(Parse(HostLine::FromUtf16(u"0,1,1,0,中文,称重", &GbkEnv()), r));
  EXPECT_EQ(Text5Of(r), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Text6Of(r), u"称重");
  ASSERT_TRUE(Parse(HostLine::FromAnsi("0,1,1,0,\xD6\xD0\xCE\xC4,\xD6\xD0\xCE\xC4", &GbkEnv()), r));
  EXPECT_EQ(Text5Of(r), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Text6Of(r), u"中文");
}

struct WriteCase {
  Record record;
  std::u16string line;
};

// Trimming comes before the marks are put in: the text of a line feed and a comma gives only the
// comma mark. In the other order the line feed would already be a mark and would stay. The record
// with -5 and 70000 shows that the writer does not apply the parser's key ranges.
TEST(Table1216Writer, WritesSixColumnsWithMarksForCommasAndLineFeeds) {
  const std::u16string full6 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01";  // 28 units, no terminator
  const WriteCase cases[] = {
      {MakeRecord(1, 7, 11, 4, "AB", u"Hello, world"), u"1,7,11,4,AB,Hello[<2C>] world"},
      {MakeRecord(0, 1, 1, 0, "", u""), u"0,1,1,0,,"},
      {MakeRecord(0, 2, 3, 1, "  padded  ", u"  x  "), u"0,2,3,1,padded,x"},
      {MakeRecord(0, 1, 2, 3, "a,b\nc", u"d\ne,f"), u"0,1,2,3,a[<2C>]b[<br>]c,d[<br>]e[<2C>]f"},
      {MakeRecord(0, 1, 1, 0, "\n,", u",\n"),
       u"0,1,1,0,[<2C>],[<2C>]"},  // edge line feeds trim away
      {MakeRecord(-5, 70000, 1, -2147483647 - 1, "\xD6\xD0\xCE\xC4", full6),
       u"-5,70000,1,-2147483648,中文," + full6},
      {MakeRecord(0, 1, 1, 0, std::string(40, 'z'), u"q"),
       u"0,1,1,0," + std::u16string(40, u'z') + u",q"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(WriteTable1216Line(c.record.data(), c.record.size(), GbkLineContext()), c.line);
  }
}

// Calls the writer through the catalog entry, with the context flag off and on; this table's line
// must be the same for both.
TEST(Table1216Writer, IsTheRegisteredWriterForReceiving) {
  const Record r = MakeRecord(1, 3, 5, 2, "t", u"u");
  const TableInfo* table = FindTable(1216);
  ASSERT_TRUE(table != nullptr && table->write_line != nullptr);
  EXPECT_EQ(table->write_line(r.data(), r.size(), GbkLineContext(false)), u"1,3,5,2,t,u");
  EXPECT_EQ(table->write_line(r.data(), r.size(), GbkLineContext(true)), u"1,3,5,2,t,u");
  EXPECT_EQ(FindConverter(1216), &ConvertTable1216);
}

// Holds only for texts without commas, line feeds or blanks at the edges. The writer trims and
// puts in marks, and the parser does not decode them, so a comma would come back as [<2C>].
TEST(Table1216RoundTrip, RecordToLineToRecordKeepsEveryByte) {
  const Record records[] = {
      MakeRecord(0, 1, 1, 0, "", u""),
      MakeRecord(1, 7, 11, 4, std::string(40, 'k'), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01"),
      MakeRecord(1, 4, 9, 3, "\xD6\xD0\xCE\xC4 x", u"称重 y"),
  };
  for (const Record& r : records) {
    const std::u16string line = WriteTable1216Line(r.data(), r.size(), GbkLineContext());
    Record back;
    ASSERT_TRUE(Parse(HostLine::FromUtf16(line, &GbkEnv()), back))
        << std::string(line.begin(), line.end());
    EXPECT_EQ(back, r);
  }
}

// Binds the shared fixture to this table's converter and number, so the tests name only the host
// file.
class Table1216Converter : public testing::ConverterFixture {
 protected:
  int32_t Convert(const std::string& host_name) {
    return ConvertWith(ConvertTable1216, 1216, host_name);
  }
};

TEST_F(Table1216Converter, PacksEightRecordsPerFrameAndSkipsRejectedLines) {
  std::string file;
  for (int i = 0; i < 17; ++i) {
    file += "0," + std::to_string(1 + i % 7) + "," + std::to_string(1 + i % 11) + ",0,t" +
            std::to_string(i) + ",u\r\n";
    // Key 9 is out of range, so this line is dropped. It follows records 0, 5, 10 and 15, which
    // puts rejected lines within the first two frames; they must not take up a record place.
    if (i % 5 == 0) file += "0,9,1,0,bad,key\r\n";
  }
  dir_.Write("host.txt", file);
  // 17 good records at eight to a frame give 8, 8 and 1.
  ASSERT_EQ(Convert("host.txt"), 3);

  const std::vector<std::string> blocks = SplitBlocks(dir_.Read("frames.tmp"));
  ASSERT_EQ(blocks.size(), 3u);
  const uint16_t counts[] = {8, 8, 1};
  // Runs on across the blocks, because the expected keys and text follow from the record's place
  // in the whole file.
  int record_index = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const auto* frame = reinterpret_cast<const uint8_t*>(blocks[b].data());
    ASSERT_EQ(blocks[b].size(), kFrameBlockSize);
    EXPECT_TRUE(IsValidFrame(frame, kFrameBlockSize));
    EXPECT_EQ(FrameRecordCount(frame), counts[b]);
    EXPECT_EQ(FrameRecordSize(frame), kRecordSize);
    EXPECT_EQ(FrameCommand(frame), 1216);
    EXPECT_EQ(FrameOperation(frame), kOperationBase + OpWrite);
    const size_t wire = FrameWireSize(frame);
    // The checksum leaves out the first byte and its own two bytes, hence wire - 3. It is stored
    // high byte first, unlike the little-endian record fields.
    const uint16_t crc = FrameCrc16(frame + 1, static_cast<uint16_t>(wire - 3));
    EXPECT_EQ(frame[wire - 2], crc >> 8);
    EXPECT_EQ(frame[wire - 1], crc & 0xFF);
    // Every frame takes a full block in the file, and what lies behind its wire size must be zero.
    for (size_t i = wire; i < kFrameBlockSize; ++i)
      ASSERT_EQ(frame[i], 0) << "block " << b << " byte " << i;
    // The records in line order, the rejected lines left out.
    for (uint16_t k = 0; k < counts[b]; ++k, ++record_index) {
      // Records start 15 bytes into the frame, one directly after the other.
      const uint8_t* rec = frame + 15 + k * kRecordSize;
      EXPECT_EQ(GetI32Le(rec + kKey2), 1 + record_index % 7);
      EXPECT_EQ(GetI32Le(rec + kKey3), 1 + record_index % 11);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + kText5)),
                "t" + std::to_string(record_index));
    }
  }
  const auto* first = reinterpret_cast<const uint8_t*>(blocks[0].data());
  EXPECT_EQ(FrameLength(first), 904);
  // 15 bytes ahead of the records, 8 records of 112 bytes and 2 checksum bytes make 913.
  EXPECT_EQ(FrameWireSize(first), 913u);
}

TEST_F(Table1216Converter, MissingHostFileGivesAnEmptyFrameFileAndZero) {
  // Old contents must be gone afterwards, or frames of an earlier run could be taken for the
  // result of this one.
  dir_.Write("frames.tmp", "stale contents");
  EXPECT_EQ(Convert("no-such-file.txt"), 0);
  EXPECT_TRUE(dir_.Exists("frames.tmp"));
  EXPECT_EQ(dir_.Read("frames.tmp"), "");
}

TEST_F(Table1216Converter, FrameFileThatCannotBeCreatedGivesMinusTwo) {
  dir_.Write("host.txt", "0,1,1,0,a,b\r\n");
  for (const std::string host : {"host.txt", "no-such-file.txt"}) {
    ConverterInput input;
    input.host_data_path = dir_.Path16() + Widen(host);
    input.frame_path = dir_.Path16() + u"missing-folder/frames.tmp";
    input.data_type = 1216;
    const FrameFileResult converted = ConvertTable1216(platform::SystemEnv(), input);
    EXPECT_EQ(converted.frames, kFrameFileFailed) << host;
    // The frame file's own error, also where the host file did not open.
    EXPECT_EQ(converted.error, ENOENT) << host;
  }
}

TEST_F(Table1216Converter, Utf16FileGivesTheSameFramesAsItsEightBitTwin) {
  // Five lines, of which the second has a first key of 2 and is rejected. The last has an empty
  // Text6 and no line end, yet still counts, so four records remain.
  const std::u16string lines =
      u"1,7,11,4,中文标签,称重, 价格\r\n"
      u"2,1,1,0,bad,line\r\n"
      u" 0,3,2,1, 前后空格 ,尾部\r\n"
      u"0,1,1,0,,x\n"
      u"1,2,3,4,a,";
  std::string wide;
  // A fatal failure inside the helper only leaves the helper; this macro stops the test too,
  // before it reads wide.
  ASSERT_NO_FATAL_FAILURE(ConvertTwins(ConvertTable1216, 1216, lines, 1, &wide));
  ASSERT_EQ(wide.size(), kFrameBlockSize);
  EXPECT_EQ(FrameRecordCount(reinterpret_cast<const uint8_t*>(wide.data())), 4);
}

}  // namespace
}  // namespace veltrax::records
