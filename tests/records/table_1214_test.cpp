/*
 * Checks table 1214, whose record holds a number, six one-byte values and a long text. The first
 * seven commas of a line split off the number and the values; what follows is the text, commas
 * included, so no marks are needed in either direction. Parser tests read the record back through
 * StoredBytes and StoredText, writer tests start from MakeRecord, and the round-trip test joins
 * both. The converter tests then run whole host files and look at the resulting frames.
 */
#include "records/table_1214.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

using namespace table1214;
using veltrax::testing::BothModes;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::ModeName;
using veltrax::testing::PutUtf16;
using veltrax::testing::StoredUtf16;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;
using veltrax::testing::Widen;

using Record = std::array<uint8_t, kRecordSize>;
using Bytes = std::array<uint8_t, kByteCount>;

std::u16string StoredText(const Record& r) {
  return StoredUtf16(r.data() + kLongText, kLongTextSize);
}

// The six values lie next to each other from kByte1 on, so one copy fetches them and a single
// comparison covers them.
Bytes StoredBytes(const Record& r) {
  Bytes b;
  std::copy_n(r.begin() + kByte1, kByteCount, b.begin());
  return b;
}

// Bytes it does not set, including the reserved pair, stay zero, so a test that wants them filled
// has to write them afterwards.
Record MakeRecord(int32_t number, const Bytes& bytes, const std::u16string& text) {
  Record r{};
  PutI32Le(r.data() + kRecordNo, number);
  std::copy(bytes.begin(), bytes.end(), r.begin() + kByte1);
  PutUtf16(r.data() + kLongText, kLongTextSize, text);
  return r;
}

bool Parse(const HostLine& line, Record& r) {
  r.fill(0);
  return ParseTable1214Line(line, r.data());
}

class Table1214Test : public ::testing::Test {
 protected:
};

TEST_F(Table1214Test, ParserFillsNumberValuesAndTextInBothModes) {
  struct Case {
    std::u16string line;
    int32_t number;
    Bytes bytes;
    std::u16string text;
  };
  // Seven fields are enough: the text and even the comma ahead of it may be missing. Values that
  // are no integers (x, an empty field, 1.5) give 0, and -1 is kept as 0xFF. An empty pair of
  // braces for the bytes means six zeros.
  const Case cases[] = {
      {u"3,1,2,3,4,5,6,Hello, world", 3, {1, 2, 3, 4, 5, 6}, u"Hello, world"},
      {u"3,1,2,3,4,5,6", 3, {1, 2, 3, 4, 5, 6}, u""},
      {u"3,1,2,3,4,5,6\r\n", 3, {1, 2, 3, 4, 5, 6}, u""},
      {u"3,1,2,3,4,5,6,", 3, {1, 2, 3, 4, 5, 6}, u""},
      {u",,,,,,", 0, {0, 0, 0, 0, 0, 0}, u""},
      {u" -9 ,x,, 7 ,1.5,-1,9, 中文,内容 \r\n", -9, {0, 0, 7, 0, 0xFF, 9}, u"中文,内容"},
      // No mark is decoded in this table's text.
      {u"1,0,0,0,0,0,0,a[<br>]b[<2C>]c[<pr>]", 1, {}, u"a[<br>]b[<2C>]c[<pr>]"},
      {u"4294967295,0,0,0,0,0,0,x", -1, {}, u"x"},
  };
  for (const Case& c : cases) {
    for (const HostLine& line : BothModes(c.line)) {
      SCOPED_TRACE(std::string(ModeName(line)) + " " + GbkEnv().Utf16ToAnsi(c.line));
      Record r;
      ASSERT_TRUE(Parse(line, r));
      EXPECT_EQ(GetI32Le(r.data() + kRecordNo), c.number);
      EXPECT_EQ(StoredBytes(r), c.bytes);
      EXPECT_EQ(StoredText(r), c.text);
      EXPECT_TRUE(std::all_of(r.begin() + kLongText + 2 * c.text.size(), r.end(),
                              [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST_F(Table1214Test, ValuesKeepTheLowEightBitsAndPrintSignedExceptTheFirst) {
  struct Case {
    std::string field;
    uint8_t stored;
    std::u16string as_byte1;
    std::u16string as_signed;
  };
  // 200 and -56 share the byte 0xC8, since 200 - 256 = -56, so the record cannot tell which was
  // sent. The first value prints that byte as 200, the others as -56. 257 leaves 1 once the bits
  // above the low eight are dropped.
  const Case cases[] = {
      {"200", 0xC8, u"200", u"-56"}, {"-56", 0xC8, u"200", u"-56"},
      {"256", 0, u"0", u"0"},        {"257", 1, u"1", u"1"},
      {"127", 0x7F, u"127", u"127"}, {"128", 0x80, u"128", u"-128"},
      {"-1", 0xFF, u"255", u"-1"},   {"4294967295", 0xFF, u"255", u"-1"},
      {"abc", 0, u"0", u"0"},        {"", 0, u"0", u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string f = c.field;
    Record r;
    // The field goes into values 1, 2 and 6, which covers the unsigned column and both ends of the
    // signed ones; the zeros between them would reveal a value stored in the wrong place.
    ASSERT_TRUE(Parse(HostLine::FromAnsi("1," + f + "," + f + ",0,0,0," + f + ",t", &GbkEnv()), r));
    EXPECT_EQ(StoredBytes(r), (Bytes{c.stored, c.stored, 0, 0, 0, c.stored}));
    EXPECT_EQ(WriteTable1214Line(r.data(), r.size(), GbkLineContext()),
              u"1," + c.as_byte1 + u"," + c.as_signed + u",0,0,0," + c.as_signed + u",t");
  }
}

TEST_F(Table1214Test, ParserRejectsLinesOfFewerThanSevenFields) {
  // Five commas make six fields, one short of the number and six values that a line must have.
  for (const std::string line : {"3,1,2,3,4,5", "3,1,2,3,4,5\r\n", ",,,,,", "", "\r\n", "Hello"}) {
    for (const HostLine& host : BothModes(Widen(line))) {
      Record r;
      EXPECT_FALSE(Parse(host, r)) << ModeName(host) << " " << line;
    }
  }
}

TEST_F(Table1214Test, ParserTrimsAndCutsTheTextAt500Units) {
  std::u16string letters;
  for (int i = 0; i < 600; ++i) letters += static_cast<char16_t>(u'a' + i % 26);
  Record r;
  // The two blanks ahead of the letters must be trimmed before the cut; otherwise they would take
  // two of the 500 places and the last two letters would be missing.
  ASSERT_TRUE(Parse(HostLine::FromUtf16(u"1,0,0,0,0,0,0,  " + letters + u"\r\n", &GbkEnv()), r));
  EXPECT_EQ(StoredText(r), letters.substr(0, 500));
  // The reserved pair must stay zero even though the line has 100 more letters than the field can
  // hold.
  EXPECT_EQ(r[kReserved], 0);
  EXPECT_EQ(r[kReserved + 1], 0);
}

TEST_F(Table1214Test, WriterWritesTheTextAsStored) {
  struct Case {
    Record record;
    std::u16string line;
  };
  const std::u16string full(500, u'w');
  Record reserved_set = MakeRecord(2, {}, u"r");
  // Together these bytes form the UTF-16 unit x, so a writer that took the reserved pair for text
  // would show an extra letter in the line.
  reserved_set[kReserved] = 'x';
  reserved_set[kReserved + 1] = 0;
  // The first case prints 255 unsigned, then 0x80 as -128, 0xFF as -1 and 0xC8 as -56. Blanks at
  // the ends of the text are trimmed, but its comma and line break go out unmarked.
  const Case cases[] = {
      {MakeRecord(-7, {255, 0x80, 0x7F, 0xFF, 0, 0xC8}, u" a,b\nc "),
       u"-7,255,-128,127,-1,0,-56,a,b\nc"},
      {MakeRecord(9, {}, full), u"9,0,0,0,0,0,0," + full},
      {MakeRecord(0, {}, u""), u"0,0,0,0,0,0,0,"},
      {reserved_set, u"2,0,0,0,0,0,0,r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteTable1214Line(c.record.data(), c.record.size(), GbkLineContext()), c.line);
  }
}

TEST_F(Table1214Test, ShortRecordReadsAsZeroFilled) {
  const Record r = MakeRecord(5, {1, 2, 3, 4, 5, 6}, u"abc");
  // 14 bytes are the number (4), the six values (6) and two text units (4), hence ab. The z bytes
  // behind them would show up if the writer read past the size it was given.
  std::vector<uint8_t> reply(r.begin(), r.begin() + 14);  // two units of the text
  reply.resize(40, 'z');                                  // spoiled behind the reply
  EXPECT_EQ(WriteTable1214Line(reply.data(), 14, GbkLineContext()), u"5,1,2,3,4,5,6,ab");
  EXPECT_EQ(WriteTable1214Line(reply.data(), 0, GbkLineContext()), u"0,0,0,0,0,0,0,");
}

TEST_F(Table1214Test, LinesSurviveTheRoundTrip) {
  // These lines return unchanged because they are already in the written form: values 2 to 6 lie
  // between -128 and 127, and the texts have no blanks at their ends. A second value of 200 would
  // come back as -56.
  const std::u16string lines[] = {
      u"3,1,2,3,4,5,6,Hello, world",
      u"-7,255,-128,127,-1,0,-56,中文,内容",
      u"0,0,0,0,0,0,0,",
      u"8,9,10,11,12,13,14,a[<br>]b",
  };
  for (const std::u16string& sent : lines) {
    for (const HostLine& line : BothModes(sent + u"\r\n")) {
      Record r;
      ASSERT_TRUE(Parse(line, r));
      EXPECT_EQ(WriteTable1214Line(r.data(), r.size(), GbkLineContext()), sent)
          << ModeName(line) << " " << GbkEnv().Utf16ToAnsi(sent);
    }
  }
}

TEST_F(Table1214Test, RegisteredForSendingAndReceiving) {
  EXPECT_EQ(FindConverter(1214), ConvertTable1214);
  const TableInfo* table = FindTable(1214);
  ASSERT_TRUE(table != nullptr && table->write_line != nullptr);
  const Record r = MakeRecord(4, {200, 200, 0, 0, 0, 0}, u"t,u");
  // The byte 200 in the first two places shows that the registered writer keeps the unsigned and
  // signed columns apart; the comma in the text stays bare.
  EXPECT_EQ(table->write_line(r.data(), r.size(), GbkLineContext(false)), u"4,200,-56,0,0,0,0,t,u");
}

class Table1214Converter : public testing::ConverterFixture {
 protected:
  int32_t Convert(const std::string& host_name) {
    return ConvertWith(ConvertTable1214, 1214, host_name);
  }

  Record RecordOf(const std::string& frames, size_t b) {
    return testing::RecordOfBlock<kRecordSize>(frames, b);
  }
};

TEST_F(Table1214Converter, OneFramePerAcceptedLine) {
  // The line of five fields and the blank one are refused. The last line has seven fields, no text
  // and no line end, and still gives a frame with an empty text.
  dir_.Write("host.txt",
             "1,1,1,1,1,1,1,one\r\n2,2,2,2,2\r\n\r\n2,0,0,0,0,0,0,two\r\n3,3,3,3,3,3,3");
  ASSERT_EQ(Convert("host.txt"), 3);
  const std::string frames = dir_.Read("frames.tmp");
  ASSERT_EQ(frames.size(), 3 * kFrameBlockSize);
  const std::u16string texts[] = {u"one", u"two", u""};
  for (size_t b = 0; b < 3; ++b) {
    const auto* frame = reinterpret_cast<const uint8_t*>(frames.data() + b * kFrameBlockSize);
    EXPECT_TRUE(IsValidFrame(frame, kFrameBlockSize));
    EXPECT_EQ(FrameRecordCount(frame), 1);
    EXPECT_EQ(FrameRecordSize(frame), kRecordSize);
    EXPECT_EQ(FrameCommand(frame), 1214);
    EXPECT_EQ(FrameOperation(frame), kOperationBase + OpWrite);
    EXPECT_EQ(FrameWireSize(frame), 15u + kRecordSize + 2);
    const Record r = RecordOf(frames, b);
    EXPECT_EQ(GetI32Le(r.data() + kRecordNo), static_cast<int32_t>(b + 1));
    EXPECT_EQ(StoredText(r), texts[b]);
  }
  EXPECT_EQ(Convert("no-such-file.txt"), kHostFileNotOpened);
}

TEST_F(Table1214Converter, Utf16FileGivesTheSameFramesAsItsEightBitTwin) {
  // The second line has six fields and is refused, so block 1 holds the line numbered 4. Its
  // values 200, 200, -1, 256, 257 and 0 are stored as 200, 200, 0xFF, 0, 1 and 0.
  const std::u16string lines =
      u"3,1,2,3,4,5,6,你好, 世界\r\n"
      u"3,1,2,3,4,5\r\n"
      u" 4 ,200,200,-1,256,257,0,  标签文本 \r\n"
      u"5,0,0,0,0,0,0";
  std::string wide;
  ASSERT_NO_FATAL_FAILURE(ConvertTwins(ConvertTable1214, 1214, lines, 3, &wide));
  EXPECT_EQ(StoredText(RecordOf(wide, 0)), u"你好, 世界");
  EXPECT_EQ(StoredBytes(RecordOf(wide, 1)), (Bytes{200, 200, 0xFF, 0, 1, 0}));
  EXPECT_EQ(StoredText(RecordOf(wide, 1)), u"标签文本");
}

}  // namespace
}  // namespace veltrax::records
