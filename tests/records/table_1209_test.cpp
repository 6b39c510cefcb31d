/*
 * Checks table 1209, whose record holds a number and one long text, in both directions and through
 * the file converter. On the way in, the first comma splits the line, and the marks [<br>] and
 * [<pr>] in the rest become the units 0x0A and 0x1A. On the way out the marks are put back and
 * commas in the text are marked too, so a round trip can change a line. The tests are mostly lists
 * of cases, many of them run through BothModes so that 8-bit and UTF-16 lines must agree; the
 * length limit of the number field is where the two differ.
 */
#include "records/table_1209.h"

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

using namespace table1209;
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

// The stored text up to its first zero unit (or the end of the field).
std::u16string StoredText(const Record& r) {
  return StoredUtf16(r.data() + kLongText, kLongTextSize);
}

// Builds the record without the parser, so the writer tests do not depend on parsing. Starting
// from zeros leaves the space behind a short text empty.
Record MakeRecord(int32_t number, const std::u16string& text) {
  Record r{};
  PutI32Le(r.data() + kRecordNo, number);
  PutUtf16(r.data() + kLongText, kLongTextSize, text);
  return r;
}

// The default mode decodes marks in either letter case; tests of the stricter mode pass it
// explicitly. Clearing the record first lets the tests demand zeros behind the text.
bool Parse(const HostLine& line, Record& r,
           EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase) {
  r.fill(0);
  return ParseTable1209Line(line, r.data(), mode);
}

class Table1209Test : public ::testing::Test {
 protected:
};

TEST_F(Table1209Test, ParserReadsTheNumberAndDecodesMarksInTheRestOfTheLine) {
  struct Case {
    std::u16string line;
    int32_t number;
    std::u16string text;
  };
  // Commas after the first belong to the text, and a number field that is no integer, such as x1
  // or an empty one, gives 0. The literals around \x1a are split because the letter b is a hex
  // digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {u"12,Line one[<br>]Line two", 12, u"Line one\nLine two"},
      {u"7,a,b,c\r\n", 7, u"a,b,c"},
      {u"5,", 5, u""},
      {u"5,\r\n", 5, u""},
      {u" 3 ,  padded text \t\r\n", 3, u"padded text"},
      {u"x1,[<BR>][<Pr>][<bR>]", 0, u"\n\x1a\n"},
      {u"-4,a[<br>]", -4, u"a\n"},  // decoded after trimming: the break stays
      {u"1,[<pr>]b[<pr>]", 1,
       u"\x1a"
       u"b\x1a"},
      {u"1,[<2C>]", 1, u"[<2C>]"},  // a comma mark is not read
      {u"1,[<br]>", 1, u"[<br]>"},
      {u"9,中文[<br>]文本", 9, u"中文\n文本"},
      {u",text", 0, u"text"},
  };
  for (const Case& c : cases) {
    for (const HostLine& line : BothModes(c.line)) {
      SCOPED_TRACE(std::string(ModeName(line)) + " " + GbkEnv().Utf16ToAnsi(c.line));
      Record r;
      ASSERT_TRUE(Parse(line, r));
      EXPECT_EQ(GetI32Le(r.data() + kRecordNo), c.number);
      EXPECT_EQ(StoredText(r), c.text);
      // The check starts right behind the text, for a text of three units 6 bytes into the field,
      // and runs to the end of the record.
      EXPECT_TRUE(std::all_of(r.begin() + kLongText + 2 * c.text.size(), r.end(),
                              [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST_F(Table1209Test, ParserTakesTheControllersReplaceMode) {
  // ReplaceAll compares letter case: [<BR>] stays as text while [<br>] in the same line becomes a
  // line break.
  Record r;
  ASSERT_TRUE(
      Parse(HostLine::FromAnsi("1,a[<BR>]b[<br>]c", &GbkEnv()), r, EscapeReplaceMode::ReplaceAll));
  EXPECT_EQ(StoredText(r), u"a[<BR>]b\nc");
}

TEST_F(Table1209Test, ParserRejectsALineWithoutACommaOrWithATooLongNumber) {
  struct Case {
    std::string number;  // the field ahead of the comma, as it stands
    bool ansi_accepted;
    bool utf16_accepted;
  };
  // The field ahead of the comma may have 8 bytes in an 8-bit line and 16 units in a UTF-16 line,
  // blanks included. The last case has 7 blanks, one digit and 8 blanks, 16 in total, so it passes
  // only as UTF-16.
  const Case cases[] = {
      {"12345678", true, true},
      {"123456789", false, true},  // 9 bytes
      {" 1234567", true, true},    // blanks count before trimming
      {"  1234567", false, true},
      {"1234567890123456", false, true},  // 16 units
      {"12345678901234567", false, false},
      {"       1        ", false, true},
  };
  for (const Case& c : cases) {
    const std::string line = c.number + ",x\r\n";
    Record r;
    EXPECT_EQ(Parse(HostLine::FromAnsi(line, &GbkEnv()), r), c.ansi_accepted) << c.number;
    EXPECT_EQ(Parse(HostLine::FromUtf16(Widen(line), &GbkEnv()), r), c.utf16_accepted) << c.number;
  }
  Record r;
  ASSERT_TRUE(Parse(HostLine::FromUtf16(u"123456789,x", &GbkEnv()), r));
  EXPECT_EQ(GetI32Le(r.data() + kRecordNo), 123456789);
  ASSERT_TRUE(Parse(HostLine::FromUtf16(u"1234567890123456,x", &GbkEnv()), r));
  // A UTF-16 field of 16 digits can exceed 32 bits: 1234567890123456 less 287445 times 4294967296
  // leaves 1015724736.
  EXPECT_EQ(GetU32Le(r.data() + kRecordNo), 1015724736u);  // the low 32 bits

  // Without a comma there is no number field, so the line is refused. A comma mark does not count
  // as the separator.
  for (const std::string line : {"", "\r\n", "12", "12 text\r\n", "[<2C>]"}) {
    for (const HostLine& host : BothModes(Widen(line))) {
      EXPECT_FALSE(Parse(host, r)) << ModeName(host) << " " << line;
    }
  }
}

TEST_F(Table1209Test, ParserCutsTheTextAt500UnitsAfterDecodingMarks) {
  std::u16string letters;
  // The letters repeat after 26, not after a round number, so a text cut or shifted by a few units
  // would differ from the expected one.
  for (int i = 0; i < 600; ++i) letters += static_cast<char16_t>(u'A' + i % 26);
  struct Case {
    std::u16string text;
    std::u16string stored;
  };
  const Case cases[] = {
      {letters, letters.substr(0, 500)},
      {letters.substr(0, 500), letters.substr(0, 500)},
      // The mark stands behind unit 500 of the line but is one unit once decoded.
      {letters.substr(0, 499) + u"[<br>]x", letters.substr(0, 499) + u"\n"},
  };
  // In the last case 499 letters, the mark and x decode to 501 units, so the break takes the 500th
  // place and just x is lost. Cutting before decoding would leave a bare [ at the end.
  for (const Case& c : cases) {
    Record r;
    ASSERT_TRUE(Parse(HostLine::FromUtf16(u"2," + c.text, &GbkEnv()), r));
    EXPECT_EQ(StoredText(r), c.stored) << c.text.size();
  }
}

TEST_F(Table1209Test, WriterMarksAndTrimsTheText) {
  struct Case {
    int32_t number;
    std::u16string stored;
    std::u16string line;
  };
  // Line breaks at the ends are trimmed before marks are written, but 0x1A is not trimmed and
  // returns as [<pr>]. Zero units behind the text are dropped while an inner one is kept. That
  // case gives its lengths, 3 and 5, because a string built from the bare literal would stop at
  // the zero.
  const Case cases[] = {
      {12, u"Line one\nLine two", u"12,Line one[<br>]Line two"},
      {7, u"a,b,c", u"7,a[<2C>]b[<2C>]c"},
      {-3, u"\n x\n\n", u"-3,x"},  // breaks at the ends are trimmed away
      {1,
       u"\x1a"
       u"x\x1a",
       u"1,[<pr>]x[<pr>]"},
      {1, u"a\r\nb", u"1,a\r[<br>]b"},
      {0, u"", u"0,"},
      {5, u"中,文", u"5,中[<2C>]文"},
      {6, std::u16string(u"a\0b", 3), std::u16string(u"6,a\0b", 5)},  // an inner zero stays
  };
  for (const Case& c : cases) {
    const Record r = MakeRecord(c.number, c.stored);
    EXPECT_EQ(WriteTable1209Line(r.data(), r.size()), c.line) << GbkEnv().Utf16ToAnsi(c.line);
  }

  // 500 units fill the field; nothing behind it is read.
  const std::u16string full(500, u'z');
  // The buffer is longer than the record and filled with q behind it, so a writer that trusted the
  // size it is given would add those bytes to the text.
  std::vector<uint8_t> longer(1100, 'q');
  const Record r = MakeRecord(8, full);
  std::copy(r.begin(), r.end(), longer.begin());
  EXPECT_EQ(WriteTable1209Line(r.data(), r.size()), u"8," + full);
  EXPECT_EQ(WriteTable1209Line(longer.data(), longer.size()), u"8," + full);
}

TEST_F(Table1209Test, WriterReadsOnlyTheBytesTheScaleReturned) {
  const Record r = MakeRecord(0x01020304, u"abcdef");
  struct Case {
    size_t size;
    std::u16string line;
  };
  // Missing bytes count as zero: two bytes, 04 and 03, give 0x0304 = 772. Four bytes give the
  // number without text, ten add three units, and the odd eleventh byte is half a unit and is
  // dropped.
  const Case cases[] = {
      {0, u"0,"},        {2, u"772,"},  // 0x0304
      {4, u"16909060,"}, {10, u"16909060,abc"}, {11, u"16909060,abc"},
  };
  for (const Case& c : cases) {
    // The bytes behind size are spoiled, so reading them would show.
    std::vector<uint8_t> reply(r.begin(), r.begin() + c.size);
    reply.resize(c.size + 8, ',');
    EXPECT_EQ(WriteTable1209Line(reply.data(), c.size), c.line) << c.size;
  }
}

TEST_F(Table1209Test, RoundTripKeepsLinesExceptBreaksAtTheEndsAndCommas) {
  struct Case {
    std::u16string sent;
    std::u16string received;
  };
  // The parser keeps a break at the end of the text because it trims before decoding; the writer
  // trims it, so 2,x[<br>] returns as 2,x. Marks come back in lower case however they were sent.
  const Case cases[] = {
      {u"12,Line one[<br>]Line two", u"12,Line one[<br>]Line two"},
      {u"5,", u"5,"},
      {u"1,x[<pr>]", u"1,x[<pr>]"},
      {u"-5,中文[<br>]文本", u"-5,中文[<br>]文本"},
      {u"1,a[<BR>]x[<Pr>]", u"1,a[<br>]x[<pr>]"},
      {u"2,x[<br>]", u"2,x"},
      {u"2,[<br>]x", u"2,x"},
      {u"3,a,b", u"3,a[<2C>]b"},
  };
  for (const Case& c : cases) {
    for (const HostLine& line : BothModes(c.sent + u"\r\n")) {
      Record r;
      ASSERT_TRUE(Parse(line, r));
      EXPECT_EQ(WriteTable1209Line(r.data(), r.size()), c.received)
          << ModeName(line) << " " << GbkEnv().Utf16ToAnsi(c.sent);
    }
  }
}

TEST_F(Table1209Test, RegisteredForSendingAndReceiving) {
  EXPECT_EQ(FindConverter(1209), &ConvertTable1209);
  const TableInfo* table = FindTable(1209);
  ASSERT_TRUE(table != nullptr && table->write_line != nullptr);
  const Record r = MakeRecord(4, u"a,b\nc");
  EXPECT_EQ(table->write_line(r.data(), r.size(), GbkLineContext(false)), u"4,a[<2C>]b[<br>]c");
  // Eight bytes are the number and two text units, a and the comma, so the line ends after the
  // comma mark.
  EXPECT_EQ(
      table->write_line(r.data(), 8, records::LineContext{true, platform::SystemEnv().LocalNow()}),
      u"4,a[<2C>]");
}

class Table1209Converter : public testing::ConverterFixture {
 protected:
  // The replace mode travels to the converter inside ConverterInput, as one of its settings.
  int32_t Convert(const std::string& host_name,
                  EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase) {
    ConverterInput input;
    input.escape_replace = mode;
    return ConvertWith(ConvertTable1209, 1209, host_name, input);
  }

  // The record of block b of the frame file.
  Record RecordOf(const std::string& frames, size_t b) {
    return testing::RecordOfBlock<kRecordSize>(frames, b);
  }
};

TEST_F(Table1209Converter, OneFramePerAcceptedLine) {
  // The line without a comma and the one with nine digits are refused, the latter because this is
  // an 8-bit file. The last line counts although it has no line end and its text is empty. The
  // accepted lines are numbered 1 to 3 so that block b must hold number b + 1.
  dir_.Write("host.txt", "1,one\r\nno comma\r\n123456789,too long\r\n2,two[<br>]lines\r\n3,");
  ASSERT_EQ(Convert("host.txt"), 3);
  const std::string frames = dir_.Read("frames.tmp");
  ASSERT_EQ(frames.size(), 3 * kFrameBlockSize);
  const std::u16string texts[] = {u"one", u"two\nlines", u""};
  for (size_t b = 0; b < 3; ++b) {
    const auto* frame = reinterpret_cast<const uint8_t*>(frames.data() + b * kFrameBlockSize);
    EXPECT_TRUE(IsValidFrame(frame, kFrameBlockSize));
    EXPECT_EQ(FrameRecordCount(frame), 1);
    EXPECT_EQ(FrameRecordSize(frame), kRecordSize);
    EXPECT_EQ(FrameCommand(frame), 1209);
    EXPECT_EQ(FrameOperation(frame), kOperationBase + OpWrite);
    EXPECT_EQ(FrameWireSize(frame), 15u + kRecordSize + 2);
    const Record r = RecordOf(frames, b);
    EXPECT_EQ(GetI32Le(r.data() + kRecordNo), static_cast<int32_t>(b + 1));
    EXPECT_EQ(StoredText(r), texts[b]);
  }
}

TEST_F(Table1209Converter, PassesTheReplaceModeAndAnswersAMissingFile) {
  dir_.Write("host.txt", "1,a[<BR>]b\r\n");
  // Under the default mode the upper-case mark would be decoded, so finding it unchanged in the
  // frame proves that the mode reached the parser.
  ASSERT_EQ(Convert("host.txt", EscapeReplaceMode::ReplaceAll), 1);
  EXPECT_EQ(StoredText(RecordOf(dir_.Read("frames.tmp"), 0)), u"a[<BR>]b");
  EXPECT_EQ(Convert("no-such-file.txt"), kHostFileNotOpened);
}

TEST_F(Table1209Converter, Utf16FileGivesTheSameFramesAsItsEightBitTwin) {
  // The third line has no comma and is refused, so five lines give four frames. A refused line
  // leaves no gap, which is why block 2 holds the fourth line.
  const std::u16string lines =
      u"12,第一行[<br>]第二行\r\n"
      u"7,a,b,c\r\n"
      u"没有逗号\r\n"
      u"  8 , 文本[<PR>] \r\n"
      u"5,";
  std::string wide;
  ASSERT_NO_FATAL_FAILURE(ConvertTwins(ConvertTable1209, 1209, lines, 4, &wide));
  EXPECT_EQ(StoredText(RecordOf(wide, 0)), u"第一行\n第二行");
  EXPECT_EQ(StoredText(RecordOf(wide, 2)), u"文本\x1a");
}

}  // namespace
}  // namespace veltrax::records
