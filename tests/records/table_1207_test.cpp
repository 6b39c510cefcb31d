#include "records/table_1207.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/converter.h"
#include "records/table_1207_layout.h"
#include "records/table_catalog.h"
#include "support/clock_guard.h"
#include "support/gbk_env.h"
#include "support/item_line_fields.h"
#include "support/table_test_support.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using namespace table1207;
using veltrax::testing::GbkEnv;
using veltrax::testing::JoinFields;
using veltrax::testing::kItemFields13To45;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

using Record = std::array<uint8_t, kItemRecordSize>;
using Bytes = std::vector<uint8_t>;

// These name the two values of the extended parameter that the helpers below take.
constexpr bool kStandard = false;
constexpr bool kExtended = true;

// Today is fixed, so dates in the past clamp to a known midnight.
const testing::FixedClockEnv kClock(2026, 12, 22, 10, 11, 12);

// clock_ shows the same instant as kClock, which Options() and ItemContext() use, so a record
// parsed directly can be compared byte for byte with one made by the converter.
class Table1207 : public ::testing::Test {
 protected:
  // The converters run on a side whose clock stands still and whose code
  // page is GBK.
  testing::FixedClockEnv clock_{kClock.Now(), GbkEnv()};
};

// Field texts by field number (index 0 is field 1), fields 1 to 46; every
// value distinct from its neighbours so a shifted field shows.
std::vector<std::string> ItemFields() {
  std::vector<std::string> fields = {"1001", "Text2", "-3",   "4",     "苹果 Name", "6.5",
                                     "7.25", "8.01",  "9.01", "10.01", "11.01",     "12.01"};
  // Adds fields 13 to 45, so field n sits at index n - 1. Tests that change a field by number must
  // do so before LayoutFields shifts the later ones.
  fields.insert(fields.end(), std::begin(kItemFields13To45), std::end(kItemFields13To45));
  fields.push_back("第二名称");
  return fields;
}

// The line of the layout: the standard layout has no fields 8 to 12.
std::vector<std::string> LayoutFields(std::vector<std::string> fields, bool extended) {
  // Indexes 7 to 11 are fields 8 to 12. A full list of 46 fields shrinks to 41, and the list must
  // have at least 12 for the erase to be valid.
  if (!extended) fields.erase(fields.begin() + 7, fields.begin() + 12);
  return fields;
}

std::string ItemLineText(bool extended) { return JoinFields(LayoutFields(ItemFields(), extended)); }

// The test sources are UTF-8; lines are written in GBK as a host would.
std::string Gbk(const std::u16string& text) { return GbkEnv().Utf16ToAnsi(text); }

// UTF-8 to UTF-16 for the characters these tests use (all in the BMP).
std::u16string FromUtf8(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many continuation bytes follow: none below 0x80, one below 0xE0,
    // else two. The text must end on a whole character, as the loop below reads those bytes
    // without checking the length.
    const size_t extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : 2;
    // Keeps the payload bits of the lead byte; each continuation byte then adds six more. For E4
    // B8 AD the value goes 0x4, 0x138, 0x4E2D.
    uint32_t unit = extra == 0 ? c : extra == 1 ? (c & 0x1F) : (c & 0x0F);
    for (size_t k = 1; k <= extra; ++k)
      unit = (unit << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += static_cast<char16_t>(unit);
    i += extra + 1;
  }
  return out;
}

HostLine GbkLine(const std::string& utf8) {
  return HostLine::FromAnsi(Gbk(FromUtf8(utf8)), &GbkEnv());
}
HostLine Utf16Line(const std::string& utf8) {
  return HostLine::FromUtf16(FromUtf8(utf8), &GbkEnv());
}

// What the item writer is told: the layout, today, and GBK.
LineContext ItemContext(bool extended) { return LineContext{extended, kClock.Now(), &GbkEnv()}; }

// The layout reaches the parser through plu_name2_off: true selects the extended one.
ItemLineOptions Options(bool extended, bool sell_by_date = false) {
  ItemLineOptions o;
  o.now = kClock.Now();
  o.plu_name2_off = extended;
  o.sell_by_date_mode = sell_by_date;
  return o;
}

bool Parse(const HostLine& line, Record& r, const ItemLineOptions& options) {
  // Clearing first lets whole records be compared, and a record used twice keeps nothing from the
  // earlier line.
  r.fill(0);
  return ParseItemLine(line, r.data(), options);
}

// Does no bounds check: offset + width must stay within kItemRecordSize.
Bytes At(const Record& r, size_t offset, size_t width) {
  return Bytes(r.begin() + offset, r.begin() + offset + width);
}

// Spells out the low-byte-first order by hand, so the expected bytes do not come from the code
// under test. 1001 gives E9 03 00 00, and a negative number is cast to its two's complement first.
Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes Utf16Bytes(const std::u16string& text, size_t width) {
  Bytes b(width, 0);
  // Stops before a unit that would not fit whole: a width of 5 takes two units and leaves the
  // fifth byte 0. Bytes behind the text stay 0 too.
  for (size_t i = 0; i < text.size() && 2 * i + 1 < width; ++i) {
    b[2 * i] = uint8_t(text[i]);
    b[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  return b;
}
Bytes AnsiBytes(const std::string& text, size_t width) {
  Bytes b(width, 0);
  for (size_t i = 0; i < text.size() && i < width; ++i) b[i] = uint8_t(text[i]);
  return b;
}

// One expected run of bytes; the length of bytes is also the width that is compared, so padding
// has to be part of it.
struct Stored {
  const char* what;
  size_t offset;
  Bytes bytes;
};

// What the item line stores in the part both layouts share.
std::vector<Stored> SharedFields() {
  // Each group takes four line fields, starting with 24 to 27, and ten bytes: two flags, a signed
  // 16-bit number and a six-byte date. In group 2 the bytes E2 FF are 0xFFE2, or -30. The option
  // word is 1 + 4 + 32 = 0x25.
  return {
      {"PluNo", kPluNo, {0xE9, 0x03, 0x00, 0x00}},
      {"Text2", kText2, AnsiBytes("Text2", kText2Size)},
      {"Int3", kInt3, Le32(uint32_t(-3))},
      {"Int4", kInt4, Le32(4)},
      {"Name", kName, Utf16Bytes(u"苹果 Name", kNameSize)},
      {"Decimal6", kDecimal6, Le32(650)},
      {"Decimal7", kDecimal7, Le32(725)},
      {"Byte13..19", kByte13, {13, 14, 15, 16, 17, 18, 19}},
      {"Int20", kInt20, Le32(20)},
      {"Int21", kInt21, Le32(uint32_t(-21))},
      {"Int22", kInt22, Le32(22)},
      {"Text23", kText23, Utf16Bytes(u"ab", kText23Size)},
      {"group 1", kGroup, {0, 1, 26, 0, 30, 1, 2, 3, 4, 5}},
      {"group 2", kGroup + kGroupStride, {1, 1, 0xE2, 0xFF, 31, 2, 3, 0, 0, 0}},
      {"group 3", kGroup + 2 * kGroupStride, {0, 0, 34, 0, 32, 3, 4, 5, 6, 7}},
      {"reserved", kGroupReserved, {0, 0}},
      {"Int36", kInt36, Le32(36)},
      {"Int37", kInt37, Le32(37)},
      {"Date38", kDate38, {33, 1, 1, 0, 0, 0}},
      {"Date39", kDate39, {34, 12, 31, 23, 59, 59}},
      {"Decimal40", kDecimal40, Le32(4040)},
      // Flag41 and Flag43 set, Choice45 = 2.
      {"OptionBits", kOptionBits, Le16(0x0001 | 0x0004 | (2 << 4))},
      {"reserved", kOptionReserved, {0, 0}},
  };
}

void ExpectStored(const Record& r, const std::vector<Stored>& fields) {
  for (const Stored& f : fields) EXPECT_EQ(At(r, f.offset, f.bytes.size()), f.bytes) << f.what;
}

// Without fields 8 to 12 the eighth text in the line is field 13. SharedFields() would fail from
// Byte13 on if the parser counted it as field 8.
TEST_F(Table1207, StandardLineNumbersItsEighthFieldThirteen) {
  Record r;
  ASSERT_TRUE(Parse(GbkLine(ItemLineText(kStandard)), r, Options(kStandard)));
  ExpectStored(r, SharedFields());
  ExpectStored(r, {{"ExtendedMark", kExtendedMark, {0}},
                   {"Name2", kStandardName2, Utf16Bytes(u"第二名称", kStandardName2Size)}});
}

TEST_F(Table1207, ExtendedLineCarriesDecimal8To12) {
  Record r;
  ASSERT_TRUE(Parse(GbkLine(ItemLineText(kExtended)), r, Options(kExtended)));
  ExpectStored(r, SharedFields());
  Bytes decimals;
  // The five decimals lie back to back, so they are joined and compared as one run of 20 bytes.
  for (uint32_t v : {801u, 901u, 1001u, 1101u, 1201u}) {
    Bytes d = Le32(v);
    decimals.insert(decimals.end(), d.begin(), d.end());
  }
  ExpectStored(r, {{"ExtendedMark", kExtendedMark, {1}},
                   {"Decimal8..12", kDecimal8, decimals},
                   {"Name2", kExtendedName2, Utf16Bytes(u"第二名称", kExtendedName2Size)}});
}

TEST_F(Table1207, Utf16LineStoresWhatItsAnsiTwinStores) {
  for (bool extended : {kStandard, kExtended}) {
    Record ansi, wide;
    ASSERT_TRUE(Parse(GbkLine(ItemLineText(extended)), ansi, Options(extended)));
    ASSERT_TRUE(Parse(Utf16Line(ItemLineText(extended)), wide, Options(extended)));
    EXPECT_EQ(ansi, wide) << "extended " << extended;
  }
}

// Field 45 is the choice when a field follows it, else the second name.
TEST_F(Table1207, LineLengthDecidesWhereTheSecondNameIs) {
  struct Case {
    bool extended;
    size_t fields;
    bool accepted;
    uint8_t option_byte;  // byte 176: Flag41, Flag43, Choice45
    std::u16string name2;
  };
  // One field less turns the 2 of field 45 into the second name, and the choice bits become 0:
  // 0x25 - (2 << 4) = 0x05. The shortest accepted line is 40 fields in the standard layout and 45
  // in the extended one.
  const Case cases[] = {
      {kStandard, 41, true, 0x25, u"第二名称"}, {kStandard, 40, true, 0x05, u"2"},
      {kStandard, 39, false, 0, u""},           {kStandard, 0, false, 0, u""},
      {kExtended, 46, true, 0x25, u"第二名称"}, {kExtended, 45, true, 0x05, u"2"},
      {kExtended, 44, false, 0, u""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields = LayoutFields(ItemFields(), c.extended);
    // The counts are at most the layout's full length, so this cuts fields off the end and adds no
    // empty ones.
    fields.resize(c.fields);
    Record r;
    // The line end is added to show that it does not become part of the last field: the name must
    // be 2 alone.
    const bool accepted = Parse(GbkLine(JoinFields(fields) + "\r\n"), r, Options(c.extended));
    SCOPED_TRACE(::testing::Message()
                 << "extended " << c.extended << ", " << c.fields << " fields");
    ASSERT_EQ(accepted, c.accepted);
    if (!accepted) continue;
    EXPECT_EQ(r[kOptionBits], c.option_byte);
    EXPECT_EQ(r[kByte13], 13) << "fields ahead of 45 in place";
    const size_t at = c.extended ? kExtendedName2 : kStandardName2;
    const size_t width = c.extended ? kExtendedName2Size : kStandardName2Size;
    EXPECT_EQ(At(r, at, width), Utf16Bytes(c.name2, width));
  }
}

TEST_F(Table1207, FieldsBehindTheSecondNameAreIgnored) {
  std::vector<std::string> fields = ItemFields();
  fields.push_back("extra");
  fields.push_back("more");
  Record r;
  // The line now has 43 fields, so the name must be found by its number, not by being last.
  ASSERT_TRUE(Parse(GbkLine(JoinFields(LayoutFields(fields, kStandard))), r, Options(kStandard)));
  EXPECT_EQ(At(r, kStandardName2, kStandardName2Size), Utf16Bytes(u"第二名称", kStandardName2Size));
}

TEST_F(Table1207, SellByDateModeForcesTheGroupFlags) {
  // The line says 0 for fields 24, 28, 32 and 1 for 25, 29, 33.
  std::vector<std::string> fields = ItemFields();
  // These values are the reverse of what the mode forces, so a parser that simply copied the line
  // would fail. With the mode off the same line must come through as written.
  for (int n : {24, 28, 32}) fields[n - 1] = "0";
  for (int n : {25, 29, 33}) fields[n - 1] = "1";
  const std::string line = JoinFields(LayoutFields(fields, kStandard));
  struct Case {
    bool sell_by_date;
    uint8_t on, off;
  };
  for (const Case& c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
    Record r;
    ASSERT_TRUE(Parse(GbkLine(line), r, Options(kStandard, c.sell_by_date)));
    for (size_t g = 0; g < kGroupCount; ++g) {
      EXPECT_EQ(r[kGroup + g * kGroupStride + kGroupFlagOn], c.on) << "mode " << c.sell_by_date;
      EXPECT_EQ(r[kGroup + g * kGroupStride + kGroupFlagOff], c.off) << "mode " << c.sell_by_date;
    }
  }
}

TEST_F(Table1207, TextsAreCutToTheirFields) {
  std::vector<std::string> fields = ItemFields();
  fields[1] = "ABCDEFGHIJKLMNOPQRST";                                          // 20 bytes
  // 28 of the 30 characters are expected to remain. Text2 likewise keeps 16 of its 20 bytes.
  fields[4] = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";  // 30 characters
  fields[22] = "wxyz";
  Record r;
  ASSERT_TRUE(Parse(GbkLine(JoinFields(LayoutFields(fields, kStandard))), r, Options(kStandard)));
  EXPECT_EQ(At(r, kText2, kText2Size), AnsiBytes("ABCDEFGHIJKLMNOP", kText2Size));
  EXPECT_EQ(At(r, kName, kNameSize),
            Utf16Bytes(u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八", kNameSize));
  EXPECT_EQ(At(r, kText23, kText23Size), Utf16Bytes(u"wxyz", kText23Size));
  EXPECT_EQ(At(r, kInt3, 4), Le32(uint32_t(-3))) << "the field behind a cut text in place";
}

TEST_F(Table1207, Choice45ReadsOneToThree) {
  struct Case {
    const char* text;
    uint8_t choice;
  };
  // The choice is matched as trimmed text: 02 gives 0 although it equals 2 as a number.
  const Case cases[] = {{"1", 1}, {"2", 2},  {" 3 ", 3}, {"0", 0},
                        {"4", 0}, {"02", 0}, {"x", 0},   {"", 0}};
  for (const Case& c : cases) {
    std::vector<std::string> fields = ItemFields();
    // Clearing the four flags leaves the choice alone in the option word, so 3 must read back as 3
    // << 4 = 0x30.
    for (int n = 41; n <= 44; ++n) fields[n - 1] = "0";
    fields[44] = c.text;
    for (bool utf16 : {false, true}) {
      const std::string text = JoinFields(LayoutFields(fields, kStandard));
      Record r;
      ASSERT_TRUE(Parse(utf16 ? Utf16Line(text) : GbkLine(text), r, Options(kStandard)));
      EXPECT_EQ(GetU16Le(r.data() + kOptionBits), c.choice << 4) << "'" << c.text << "'";
    }
  }
}

// A field is cut to 1023 bytes (511 units) before its codec trims and reads
// it: 1022 blanks ahead of "42" leave only the "4".
TEST_F(Table1207, LongFieldIsCutToTheWorkingLimit) {
  struct Case {
    bool utf16;
    size_t blanks;
    uint32_t plu;
  };
  // With 1021 blanks the field is exactly 1023 bytes and reads 42; with 1023 blanks nothing but
  // blanks is left, which reads as 0. In UTF-16 the same steps fall at 509 to 511 blanks.
  const Case cases[] = {{false, 1021, 42}, {false, 1022, 4}, {false, 1023, 0},
                        {true, 509, 42},   {true, 510, 4},   {true, 511, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> fields = ItemFields();
    fields[0] = std::string(c.blanks, ' ') + "42";
    const std::string text = JoinFields(LayoutFields(fields, kStandard));
    Record r;
    ASSERT_TRUE(Parse(c.utf16 ? Utf16Line(text) : GbkLine(text), r, Options(kStandard)));
    EXPECT_EQ(GetU32Le(r.data() + kPluNo), c.plu) << "utf16 " << c.utf16 << ", " << c.blanks;
    EXPECT_EQ(r[kByte13], 13) << "later fields unaffected";
  }
}

// --- Converter -----------------------------------------------------------

struct Frame {
  // FramesOf fills these by position, so their order must match its initializer; swapping two of
  // the uint16_t members would still compile.
  uint16_t command, count, size, operation, length;
  size_t wire;
  Bytes payload;
};

std::vector<Frame> FramesOf(const std::string& file) {
  std::vector<Frame> frames;
  // Each frame takes a whole block of the file however short its payload is, so the step is the
  // block size and not the wire size.
  for (size_t at = 0; at + kFrameBlockSize <= file.size(); at += kFrameBlockSize) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(file.data() + at);
    EXPECT_TRUE(IsValidFrame(b, kFrameBlockSize));
    Frame f{FrameCommand(b),
            FrameRecordCount(b),
            FrameRecordSize(b),
            FrameOperation(b),
            FrameLength(b),
            FrameWireSize(b),
            {}};
    // The records start at byte 15 and are copied out, so a Frame does not depend on the file
    // text. FrameLength counts 8 bytes more than the records: 7 * 180 + 8 = 1268.
    f.payload.assign(b + 15, b + 15 + size_t(f.count) * f.size);
    frames.push_back(f);
  }
  // The loop passes over a partial block at the end, so it is checked for here.
  EXPECT_EQ(file.size() % kFrameBlockSize, 0u);
  return frames;
}

// Runs the converter on files in a temporary directory: a test writes plu.txt, calls
// ConvertTable1207 with Input(), then reads frames.tmp back. Both names are fixed, so a second run
// in the same test replaces the files of the first.
class Table1207Converter : public Table1207 {
 protected:
  ConverterInput Input(bool extended, int delete_flag = 0) {
    ConverterInput in;
    in.host_data_path = dir_.Path16() + u"plu.txt";
    in.frame_path = dir_.Path16() + u"frames.tmp";
    in.data_type = 1207;
    in.delete_flag = delete_flag;
    in.plu_name2_off = extended;
    in.sell_by_date_mode = false;
    return in;
  }
  // Lines numbered 1..n (PluNo), GBK, each ended with CR LF.
  std::vector<std::string> Lines(size_t n, bool extended) {
    std::vector<std::string> lines;
    for (size_t i = 1; i <= n; ++i) {
      std::vector<std::string> fields = LayoutFields(ItemFields(), extended);
      // Field 1 is at index 0 in either layout, so it can be set after LayoutFields.
      fields[0] = std::to_string(i);
      lines.push_back(JoinFields(fields));
    }
    return lines;
  }
  void WriteAnsi(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& l : lines) file += Gbk(FromUtf8(l)) + "\r\n";
    dir_.Write("plu.txt", file);
  }
  // Uses the same file name as WriteAnsi, and Input() sets nothing that tells the two apart, so
  // the converter has to recognise the encoding from the file itself.
  void WriteUtf16(const std::vector<std::string>& lines) {
    std::u16string text;
    for (const std::string& l : lines) text += FromUtf8(l) + u"\r\n";
    dir_.Write("plu.txt", Utf16LeBytes(text, true));
  }
  std::string FrameFile() const { return dir_.Read("frames.tmp"); }

  TempDir dir_;
};

TEST_F(Table1207Converter, FifteenLinesGiveFramesOfSevenSevenAndOne) {
  struct Case {
    bool extended;
    uint16_t size;
    uint16_t first_length;
  };
  for (const Case& c : {Case{kStandard, 180, 1268}, Case{kExtended, 200, 1408}}) {
    WriteAnsi(Lines(15, c.extended));
    ASSERT_EQ(ConvertTable1207(clock_, Input(c.extended)).frames, 3);
    std::vector<Frame> frames = FramesOf(FrameFile());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].count, 7);
    EXPECT_EQ(frames[1].count, 7);
    EXPECT_EQ(frames[2].count, 1);
    EXPECT_EQ(frames[0].length, c.first_length);
    EXPECT_EQ(frames[0].wire, c.first_length + 9u);
    for (const Frame& f : frames) {
      EXPECT_EQ(f.command, 1207);
      EXPECT_EQ(f.size, c.size);
    }
    // Each record is the parser's record cut to the sent size, in line order.
    Record r;
    ASSERT_TRUE(Parse(GbkLine(Lines(15, c.extended)[14]), r, Options(c.extended)));
    EXPECT_EQ(frames[2].payload, Bytes(r.begin(), r.begin() + c.size));
    EXPECT_EQ(GetU32Le(frames[1].payload.data() + 6 * c.size), 14u);
  }
}

TEST_F(Table1207Converter, RejectedLinesAreSkipped) {
  std::vector<std::string> lines = Lines(3, kStandard);
  lines.insert(lines.begin() + 1, "99,too,short");
  lines.insert(lines.begin(), "");
  WriteAnsi(lines);
  ASSERT_EQ(ConvertTable1207(clock_, Input(kStandard)).frames, 1);
  std::vector<Frame> frames = FramesOf(FrameFile());
  ASSERT_EQ(frames[0].count, 3);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(GetU32Le(frames[0].payload.data() + i * 180), i + 1);
}

TEST_F(Table1207Converter, OnlyDeleteFlagOneMakesDeleteFrames) {
  struct Case {
    int32_t flag;
    uint16_t operation;
  };
  for (const Case& c : {Case{0, 3552}, Case{1, 3553}, Case{2, 3552}, Case{-1, 3552}}) {
    WriteAnsi(Lines(8, kExtended));
    ASSERT_EQ(ConvertTable1207(clock_, Input(kExtended, c.flag)).frames, 2);
    for (const Frame& f : FramesOf(FrameFile())) EXPECT_EQ(f.operation, c.operation) << c.flag;
  }
}

TEST_F(Table1207Converter, Utf16FileGivesTheSameFramesAsItsAnsiTwin) {
  for (bool extended : {kStandard, kExtended}) {
    std::vector<std::string> lines = Lines(9, extended);
    lines[3] = JoinFields(LayoutFields(ItemFields(), extended)) + ",尾";  // a field past the name
    WriteAnsi(lines);
    ASSERT_EQ(ConvertTable1207(clock_, Input(extended)).frames, 2);
    const std::string ansi = FrameFile();
    WriteUtf16(lines);
    ASSERT_EQ(ConvertTable1207(clock_, Input(extended)).frames, 2);
    EXPECT_EQ(FrameFile(), ansi) << "extended " << extended;
  }
}

// A line longer than the 2048-byte read buffer is still one line.
TEST_F(Table1207Converter, LongLineGivesOneRecord) {
  std::vector<std::string> fields = LayoutFields(ItemFields(), kStandard);
  fields[1] = std::string(3000, 'T');
  WriteAnsi({JoinFields(fields)});
  ASSERT_EQ(ConvertTable1207(clock_, Input(kStandard)).frames, 1);
  std::vector<Frame> frames = FramesOf(FrameFile());
  ASSERT_EQ(frames[0].count, 1);
  EXPECT_EQ(Bytes(frames[0].payload.begin() + kText2, frames[0].payload.begin() + kInt3),
            Bytes(kText2Size, 'T'));
  EXPECT_EQ(frames[0].payload[kByte13], 13);
}

TEST_F(Table1207Converter, FileFailures) {
  EXPECT_EQ(ConvertTable1207(clock_, Input(kStandard)).frames, -1) << "no host data file";
  WriteAnsi(Lines(1, kStandard));
  ConverterInput in = Input(kStandard);
  in.frame_path = dir_.Path16() + u"missing/frames.tmp";
  EXPECT_EQ(ConvertTable1207(clock_, in).frames, -2);
}

TEST_F(Table1207Converter, IsListedForItsTable) {
  EXPECT_EQ(FindConverter(1207), &ConvertTable1207);
  WriteAnsi(Lines(2, kStandard));
  EXPECT_EQ(FindConverter(1207)(clock_, Input(kStandard)).frames, 1);
}

// --- Line writer ---------------------------------------------------------

void Put(Record& r, size_t offset, const Bytes& bytes) {
  // Copies without a bounds check, and a later Put over the same bytes wins.
  std::copy(bytes.begin(), bytes.end(), r.begin() + offset);
}

// A record with a distinct value in every field; Name2 placed by layout.
Record WriterRecord(bool extended) {
  Record r{};
  Put(r, kPluNo, Le32(uint32_t(-5)));
  Put(r, kText2, AnsiBytes(Gbk(u"AB货"), kText2Size));
  // The same bits read differently by column: -1 here as a signed integer, but 42949672.95 in
  // Decimal7, which is unsigned hundredths.
  Put(r, kInt3, Le32(0xFFFFFFFF));
  Put(r, kInt4, Le32(7));
  Put(r, kName, Utf16Bytes(u" 苹果 ", kNameSize));
  Put(r, kDecimal6, Le32(1234));
  Put(r, kDecimal7, Le32(0xFFFFFFFF));
  Put(r, kByte13, {255, 0, 1, 2, 3, 4, 200});
  // Set for both layouts on purpose of the comparison: the writer must follow the context's
  // layout, not this byte, or the standard line would come out extended.
  r[kExtendedMark] = 1;
  Put(r, kInt20, Le32(20));
  Put(r, kInt21, Le32(uint32_t(-21)));
  Put(r, kInt22, Le32(22));
  Put(r, kText23, Utf16Bytes(u"ab", kText23Size));
  // A flag byte of 2 is written as 0, since 1 alone counts as set. FE FF is -2 as a signed 16-bit
  // number.
  Put(r, kGroup, {1, 2, 0xFE, 0xFF, 30, 1, 2, 3, 4, 5});
  Put(r, kGroup + kGroupStride, {0, 1, 0xFF, 0x7F, 31, 12, 31, 23, 59, 59});
  // Month 13 is no valid date, so the line shows midnight of the context's day instead.
  Put(r, kGroup + 2 * kGroupStride, {1, 1, 0, 0x80, 30, 13, 1, 0, 0, 0});
  Put(r, kInt36, Le32(36));
  Put(r, kInt37, Le32(37));
  Put(r, kDate38, {27, 6, 1, 0, 0, 0});
  // The year byte is read as signed: 200 - 256 = -56, which gives 1944. Unlike the parser, the
  // writer does not move a past date up to today.
  Put(r, kDate39, {200, 1, 1, 0, 0, 0});
  Put(r, kDecimal40, Le32(5));
  Put(r, kOptionBits, Le16(0x0001 | 0x0004 | (2 << 4) | (11 << 7)));
  if (extended) {
    for (size_t i = 0; i < kExtraDecimalCount; ++i) Put(r, kDecimal8 + 4 * i, Le32(100 * (i + 1)));
    Put(r, kExtendedName2, Utf16Bytes(u"第二", kExtendedName2Size));
  } else {
    Put(r, kStandardName2, Utf16Bytes(u"第二名称 Second", kStandardName2Size));
  }
  return r;
}

// Columns 13 to 46, which are the same in both layouts. It ends in a comma so that the second name
// can be appended.
std::u16string WriterLineTail() {
  return u"255,0,1,2,3,4,200,20,-21,22,ab,"
         u"1,0,-2,2030-01-02 03:04:05,"
         u"0,1,32767,2031-12-31 23:59:59,"
         u"1,1,-32768,2026-12-22 00:00:00,"
         u"36,37,2027-06-01 00:00:00,1944-01-01 00:00:00,0.05,"
         u"1,0,1,0,2,11,";
}

TEST_F(Table1207, WriterColumnsInBothLayouts) {
  // The standard line still has columns 8 to 12, written as plain 0 rather than 0.00, so the later
  // columns keep their numbers.
  const std::u16string head = u"-5,AB货,-1,7,苹果,12.34,42949672.95,";
  Record standard = WriterRecord(kStandard);
  EXPECT_EQ(WriteItemLine(standard.data(), standard.size(), ItemContext(kStandard)),
            head + u"0,0,0,0,0," + WriterLineTail() + u"第二名称 Second");
  Record extended = WriterRecord(kExtended);
  EXPECT_EQ(WriteItemLine(extended.data(), extended.size(), ItemContext(kExtended)),
            head + u"1.00,2.00,3.00,4.00,5.00," + WriterLineTail() + u"第二");
}

// The standard layout reads Name2 from 180, so the bytes there never show as
// decimals; the extended layout reads them as decimals and Name2 from 200.
TEST_F(Table1207, LayoutChoosesWhatBytes180To199Mean) {
  Record r = WriterRecord(kExtended);
  Put(r, kStandardName2, Utf16Bytes(u"前", 2));  // also the low bytes of Decimal8
  const std::u16string standard = WriteItemLine(r.data(), r.size(), ItemContext(kStandard));
  EXPECT_NE(standard.find(u",0,0,0,0,0,255,"), std::u16string::npos);
  // One character is compared, because the bytes behind it still belong to the decimals of the
  // extended record.
  EXPECT_EQ(standard.substr(standard.rfind(u',') + 1).substr(0, 1), u"前");
  const std::u16string extended = WriteItemLine(r.data(), r.size(), ItemContext(kExtended));
  // Decimal8 held 100, whose upper bytes are 0, so the two bytes put over it make it 0x524D =
  // 21069, or 210.69.
  EXPECT_NE(extended.find(u",210.69,2.00,"), std::u16string::npos);  // 0x524D
  EXPECT_EQ(extended.substr(extended.rfind(u',') + 1), u"第二");
}

size_t Commas(const std::u16string& s) { return size_t(std::count(s.begin(), s.end(), u',')); }

std::vector<std::u16string> Columns(const std::u16string& line) {
  // Starts with one column, so a line with n commas gives n + 1, and empty columns are kept.
  std::vector<std::u16string> out(1);
  for (char16_t c : line) {
    if (c == u',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

TEST_F(Table1207, OptionBitsToColumns41To46) {
  struct Case {
    uint16_t bits;
    const char16_t* columns;  // 41 to 46
  };
  // Bits 0 to 3 are the flags, bits 4 to 6 column 45 and bits 7 to 11 column 46. Choices 5 and 7
  // in column 45, and 12 and 31 in column 46, are written as 0, and the top four bits have no
  // effect.
  const Case cases[] = {
      {0x0000, u"0,0,0,0,0,0"},  {0x000F, u"1,1,1,1,0,0"},  {3 << 4, u"0,0,0,0,3,0"},
      {5 << 4, u"0,0,0,0,0,0"},  {7 << 4, u"0,0,0,0,0,0"},  {11 << 7, u"0,0,0,0,0,11"},
      {12 << 7, u"0,0,0,0,0,0"}, {31 << 7, u"0,0,0,0,0,0"}, {0xF000 | 0x0002, u"0,1,0,0,0,0"},
  };
  for (const Case& c : cases) {
    Record r{};
    Put(r, kOptionBits, Le16(c.bits));
    std::vector<std::u16string> cols =
        Columns(WriteItemLine(r.data(), r.size(), ItemContext(kStandard)));
    ASSERT_EQ(cols.size(), 47u);
    std::u16string got;
    for (size_t i = 40; i < 46; ++i) got += (i > 40 ? u"," : u"") + cols[i];
    EXPECT_EQ(got, c.columns) << "bits " << c.bits;
  }
}

TEST_F(Table1207, CommasInTextsAreMarkedExceptInText2) {
  Record r{};
  Put(r, kName, Utf16Bytes(u"a,b,c", kNameSize));
  Put(r, kText23, Utf16Bytes(u"x,y", kText23Size));
  Put(r, kStandardName2, Utf16Bytes(u"n,2", kStandardName2Size));
  std::u16string line = WriteItemLine(r.data(), r.size(), ItemContext(kStandard));
  // 47 columns need 46 commas, so no comma from the three texts was left unmarked.
  EXPECT_EQ(Commas(line), 46u);
  std::vector<std::u16string> cols = Columns(line);
  EXPECT_EQ(cols[4], u"a[<2C>]b[<2C>]c");
  EXPECT_EQ(cols[22], u"x[<2C>]y");
  EXPECT_EQ(cols[46], u"n[<2C>]2");

  Put(r, kText2, AnsiBytes("p,q", kText2Size));
  line = WriteItemLine(r.data(), r.size(), ItemContext(kStandard));
  EXPECT_EQ(Commas(line), 47u) << "Text2's comma adds a column";
  EXPECT_EQ(line.substr(0, 6), u"0,p,q,");
}

TEST_F(Table1207, WriterIsRegisteredForReceiving) {
  const TableInfo* table = FindTable(1207);
  // The null checks come first in the condition, as the call below goes through both pointers.
  ASSERT_TRUE(table != nullptr && table->write_line != nullptr);
  Record r = WriterRecord(kExtended);
  EXPECT_EQ(table->write_line(r.data(), r.size(), LineContext{true, kClock.Now(), &GbkEnv()}),
            WriteItemLine(r.data(), r.size(), ItemContext(true)));
}

// A received line becomes a host line again once the columns a host line
// lacks are taken out: Choice46 (column 46), and in the standard layout the
// zero columns 8 to 12.
TEST_F(Table1207, RecordLineRecordRoundTrip) {
  for (bool extended : {kStandard, kExtended}) {
    Record first;
    // The dates in this line lie after the fixed clock, so neither parse replaces them with
    // midnight of today.
    ASSERT_TRUE(Parse(GbkLine(ItemLineText(extended)), first, Options(extended)));
    std::vector<std::u16string> cols =
        Columns(WriteItemLine(first.data(), first.size(), ItemContext(extended)));
    ASSERT_EQ(cols.size(), 47u);
    // The higher index goes first; taking out columns 8 to 12 before it would move column 46 down
    // by five. What remains is 46 fields in the extended layout and 41 in the standard one, the
    // lengths at which field 45 is the choice.
    cols.erase(cols.begin() + 45);
    if (!extended) cols.erase(cols.begin() + 7, cols.begin() + 12);
    std::u16string line;
    for (size_t i = 0; i < cols.size(); ++i) line += (i ? u"," : u"") + cols[i];
    Record again;
    ASSERT_TRUE(Parse(HostLine::FromUtf16(line, &GbkEnv()), again, Options(extended)));
    for (size_t i = 0; i < first.size(); ++i) {
      ASSERT_EQ(again[i], first[i]) << "offset " << i << ", extended " << extended;
    }
  }
}

}  // namespace
}  // namespace veltrax::records
