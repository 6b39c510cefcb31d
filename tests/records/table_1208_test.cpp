/*
 * Checks three steps for table 1208: a host line parsed into a fixed-size binary record, a record
 * written back as a line, and a host file converted into transfer frames. The parser tests go
 * through Parse and read single fields back by offset; the writer tests use a parsed record or
 * fill a zeroed one by hand. The converter tests put a host file into the fixture's directory, run
 * the conversion and inspect the blocks of frames.tmp. The two short texts stand last in a parsed
 * line but ahead of the entries in a written one, so a written line cannot be compared with the
 * line it came from.
 */
#include "records/table_1208.h"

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

using namespace table1208;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::JoinFields;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;
using veltrax::testing::Widen;

using Record = std::array<uint8_t, kRecordSize>;

// A host line whose 46 fields all differ: entry k holds 10k+1, 10k+2, Ek and
// 10k+3; the short texts come last.
std::vector<std::string> DistinctFields() {
  // Four leading fields, ten entries of four and two short texts make 46. Entry k starts at index
  // 4 + 4k, so f[6] is the text of entry 0 and f[7] its last number, while f[44] and f[45] are the
  // short texts. Tests that overwrite single fields rely on these positions.
  std::vector<std::string> f = {"42", "Name", "12.5", "300"};
  for (int k = 0; k < 10; ++k) {
    f.push_back(std::to_string(10 * k + 1));
    f.push_back(std::to_string(10 * k + 2));
    f.push_back("E" + std::to_string(k));
    f.push_back(std::to_string(10 * k + 3));
  }
  f.push_back("S1");
  f.push_back("S2");
  return f;
}

// The width is in bytes, two per unit. Reading ends at the first zero unit or at the field's end,
// so a text that fills its field without a terminator does not run on into the next field.
std::u16string Utf16At(const Record& r, size_t offset, size_t width) {
  std::u16string text;
  for (size_t i = 0; i < width; i += 2) {
    char16_t unit = static_cast<char16_t>(GetU16Le(r.data() + offset + i));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Cuts the text at the field's width and writes no terminator, so a shorter text ends correctly
// only if the record was zeroed beforehand.
void PutUtf16At(Record& r, size_t offset, size_t width, const std::u16string& text) {
  for (size_t i = 0; i < text.size() && 2 * i < width; ++i)
    PutU16Le(r.data() + offset + 2 * i, text[i]);
}

// The callers pass records without initial values. Clearing them first makes the checks for zero
// bytes, and the comparisons of whole records, depend on the line alone.
bool Parse(const HostLine& line, Record& r) {
  r.fill(0);
  return ParseTable1208Line(line, r.data());
}

TEST(Table1208Parser, FillsEveryFieldFromItsLineField) {
  // The 8-bit line carries a line end and the UTF-16 line has none, yet both must give the same
  // fields: the line end may not become part of S2.
  for (const HostLine& line :
       {HostLine::FromAnsi(JoinFields(DistinctFields()) + "\r\n", &GbkEnv()),
        HostLine::FromUtf16(Widen(JoinFields(DistinctFields())), &GbkEnv())}) {
    SCOPED_TRACE(line.mode == TextMode::Ansi ? "8-bit" : "UTF-16");
    Record r;
    ASSERT_TRUE(Parse(line, r));
    EXPECT_EQ(GetI32Le(r.data() + kRecordNo), 42);
    EXPECT_EQ(Utf16At(r, kText1, kText1Size), u"Name");
    // The decimal is stored as a whole number of hundredths: 12.5 becomes 1250.
    EXPECT_EQ(GetI32Le(r.data() + kDecimalValue), 1250);
    EXPECT_EQ(r[kByteValue], 44);  // 300 keeps its low 8 bits
    // The OR is 0 only if all three bytes are 0, so nothing from the line may have reached them.
    EXPECT_EQ(r[65] | r[66] | r[67], 0);
    for (size_t k = 0; k < kEntryCount; ++k) {
      const size_t e = EntryAt(k);
      // The base ties each value to its entry: for k = 3 the fields must be 31, 32, E3 and 33, so
      // swapped or shifted entries would show.
      const int32_t base = 10 * static_cast<int32_t>(k);
      EXPECT_EQ(GetI32Le(r.data() + e + kEntryValue1), base + 1) << k;
      EXPECT_EQ(GetI32Le(r.data() + e + kEntryValue2), base + 2) << k;
      EXPECT_EQ(Utf16At(r, e + kEntryText, kEntryTextSize), u"E" + Widen(std::to_string(k))) << k;
      EXPECT_EQ(GetI32Le(r.data() + e + kEntryValue3), base + 3) << k;
    }
    EXPECT_EQ(Utf16At(r, kShortText1, kShortTextSize), u"S1");
    EXPECT_EQ(Utf16At(r, kShortText2, kShortTextSize), u"S2");
  }
}

TEST(Table1208Parser, RejectsLinesOfFewerThan46FieldsAndIgnoresFieldsBeyond) {
  // Dropping the last text leaves 45 fields, one too few. The 44 bare commas below also make 45
  // fields, which shows that the count decides and not the content.
  std::vector<std::string> short_fields = DistinctFields();
  short_fields.pop_back();
  const std::string rejected[] = {JoinFields(short_fields), JoinFields(short_fields) + "\r\n", "",
                                  "\r\n", std::string(44, ',')};
  for (const std::string& line : rejected) {
    Record r;
    EXPECT_FALSE(Parse(HostLine::FromAnsi(line, &GbkEnv()), r)) << line;
    EXPECT_FALSE(Parse(HostLine::FromUtf16(Widen(line), &GbkEnv()), r)) << line << " (UTF-16)";
  }

  // Serves as the reference for whole-record comparison: a 47th field, empty or filled, must leave
  // no trace, and a blank ahead of the line end must be trimmed from the last text.
  Record plain;
  ASSERT_TRUE(Parse(HostLine::FromAnsi(JoinFields(DistinctFields()), &GbkEnv()), plain));
  const std::string same[] = {JoinFields(DistinctFields()) + ",",
                              JoinFields(DistinctFields()) + ",extra,99",
                              JoinFields(DistinctFields()) + " \r\n"};
  for (const std::string& line : same) {
    Record r;
    ASSERT_TRUE(Parse(HostLine::FromAnsi(line, &GbkEnv()), r)) << line;
    EXPECT_EQ(r, plain) << line;
  }
  // 45 commas, every field empty: accepted, all zero.
  Record empty;
  ASSERT_TRUE(Parse(HostLine::FromAnsi(std::string(45, ','), &GbkEnv()), empty));
  EXPECT_EQ(empty, Record{});
}

TEST(Table1208Parser, CodecsTrimCutAndDefault) {
  std::vector<std::string> f = DistinctFields();
  f[0] = " abc ";                               // not an integer: 0
  f[1] = "  abcdefghijklmnopqrstuvwxyz0123  ";  // 30 characters: 28 kept
  // 19.99 has no exact binary form, so a product with 100 that is simply cut off could end at
  // 1998; the test expects 1999.
  f[2] = "19.99";
  f[3] = " 255 ";
  f[6] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // exactly 32 units
  f[7] = "4294967295";
  f[44] = "[<2C>]x";  // marks are stored as they stand
  f[45] = "";
  Record r;
  ASSERT_TRUE(Parse(HostLine::FromAnsi(JoinFields(f), &GbkEnv()), r));
  EXPECT_EQ(GetI32Le(r.data() + kRecordNo), 0);
  EXPECT_EQ(Utf16At(r, kText1, kText1Size), u"abcdefghijklmnopqrstuvwxyz01");
  EXPECT_EQ(GetI32Le(r.data() + kDecimalValue), 1999);
  EXPECT_EQ(r[kByteValue], 255);
  EXPECT_EQ(Utf16At(r, EntryAt(0) + kEntryText, kEntryTextSize),
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // 4294967295 is 0xFFFFFFFF, which reads back as -1 when the four bytes are taken as signed.
  EXPECT_EQ(GetI32Le(r.data() + EntryAt(0) + kEntryValue3), -1);
  // These are the low 16 bits of entry 1's first number. A terminator written behind the 32 units
  // of the text before it would turn them into 0.
  EXPECT_EQ(GetU16Le(r.data() + EntryAt(1)), 11);  // the full text ends right before entry 1
  EXPECT_EQ(Utf16At(r, kShortText1, kShortTextSize), u"[<2C>]x");
  EXPECT_TRUE(std::all_of(r.begin() + kShortText2, r.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Table1208Writer, PutsTheShortTextsAheadOfTheEntriesWithACommaAfterEveryColumn) {
  Record r;
  ASSERT_TRUE(Parse(HostLine::FromAnsi(JoinFields(DistinctFields()), &GbkEnv()), r));
  // The stored values are printed, not the fields as sent: 12.5 comes back as 12.50 with two
  // decimals, and 300 as 44, the low 8 bits that were kept.
  std::u16string expected = u"42,Name,12.50,44,S1,S2,";
  for (int k = 0; k < 10; ++k) {
    expected += Widen(std::to_string(10 * k + 1) + "," + std::to_string(10 * k + 2) + ",E" +
                      std::to_string(k) + "," + std::to_string(10 * k + 3) + ",");
  }
  EXPECT_EQ(WriteTable1208Line(r.data(), r.size(), GbkLineContext()), expected);

  const TableInfo* table = FindTable(1208);
  ASSERT_TRUE(table != nullptr && table->write_line != nullptr);
  // The writer registered in the catalog must give the same line as the direct call, also with a
  // context built with false.
  EXPECT_EQ(table->write_line(r.data(), r.size(), GbkLineContext(false)), expected);
  EXPECT_EQ(FindConverter(1208), ConvertTable1208);
}

TEST(Table1208Writer, MarksCommasAndKeepsEveryLineAt46Commas) {
  Record r{};
  PutI32Le(r.data() + kRecordNo, -7);
  // The decimal is printed as unsigned: 0xFFFFFFFF is 4294967295 hundredths, hence 42949672.95.
  // Read as signed it would come out as -0.01.
  PutU32Le(r.data() + kDecimalValue, 0xFFFFFFFFu);
  r[kByteValue] = 200;
  PutUtf16At(r, kText1, kText1Size, u" a,b ");
  PutUtf16At(r, kShortText1, kShortTextSize, u",,,,,,,,,,");  // full, no terminator
  PutUtf16At(r, kShortText2, kShortTextSize, u"中文");
  const std::u16string full = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  // The last entry's text fills its field and is followed by the number -2, so a writer that
  // looked for a terminator beyond the field would pull that number into the text.
  PutUtf16At(r, EntryAt(9) + kEntryText, kEntryTextSize, full);
  PutI32Le(r.data() + EntryAt(9) + kEntryValue3, -2);

  std::u16string marks;
  // Each stored comma grows to six units, so the ten-unit short text takes 60 units in the line.
  for (int i = 0; i < 10; ++i) marks += u"[<2C>]";
  std::u16string expected = u"-7,a[<2C>]b,42949672.95,200," + marks + u",中文,";
  for (int k = 0; k < 9; ++k) expected += u"0,0,,0,";
  expected += u"0,0," + full + u",-2,";
  const std::u16string line = WriteTable1208Line(r.data(), r.size(), GbkLineContext());
  EXPECT_EQ(line, expected);
  // Six leading columns and ten entries of four give 46 column commas. The count holds because
  // commas inside texts are written as marks, which contain none themselves.
  EXPECT_EQ(std::count(line.begin(), line.end(), u','), 46);
}

// With a size of 4 just the record number is supplied. The missing numbers print as 0, the decimal
// as 0.00 and the texts as empty, and the line keeps its full set of columns.
TEST(Table1208Writer, ShortRecordReadsAsZeroFilled) {
  Record r{};
  PutI32Le(r.data() + kRecordNo, 5);
  std::u16string expected = u"5,,0.00,0,,,";
  for (int k = 0; k < 10; ++k) expected += u"0,0,,0,";
  EXPECT_EQ(WriteTable1208Line(r.data(), 4, GbkLineContext()), expected);
}

class Table1208Converter : public testing::ConverterFixture {
 protected:
  // Passes on the converter's result: the number of frames written, or kHostFileNotOpened if the
  // host file cannot be opened.
  int32_t Convert(const std::string& host_name) {
    return ConvertWith(ConvertTable1208, 1208, host_name);
  }
};

TEST_F(Table1208Converter, OneFramePerAcceptedLine) {
  std::vector<std::string> short_fields = DistinctFields();
  short_fields.pop_back();
  std::string file;
  // Each round adds one good line, one of 45 fields and one blank line, so nine lines must give
  // three frames.
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::string> f = DistinctFields();
    f[0] = std::to_string(n);
    file += JoinFields(f) + "\r\n";
    file += JoinFields(short_fields) + "\r\n\r\n";
  }
  dir_.Write("host.txt", file);
  ASSERT_EQ(Convert("host.txt"), 3);

  const std::string frames = dir_.Read("frames.tmp");
  ASSERT_EQ(frames.size(), 3 * kFrameBlockSize);
  for (int b = 0; b < 3; ++b) {
    const auto* frame = reinterpret_cast<const uint8_t*>(frames.data() + b * kFrameBlockSize);
    EXPECT_TRUE(IsValidFrame(frame, kFrameBlockSize));
    EXPECT_EQ(FrameRecordCount(frame), 1);
    EXPECT_EQ(FrameRecordSize(frame), kRecordSize);
    // 15 bytes ahead of the record, 868 bytes of record and 2 checksum bytes make the 885 bytes on
    // the wire; the length field counts 9 fewer, 876.
    EXPECT_EQ(FrameLength(frame), 876);
    EXPECT_EQ(FrameWireSize(frame), 885u);
    EXPECT_EQ(FrameCommand(frame), 1208);
    EXPECT_EQ(FrameOperation(frame), kOperationBase + OpWrite);
    EXPECT_EQ(GetI32Le(frame + 15 + kRecordNo), b + 1);
    // The checksum covers 882 bytes, from byte 1 to byte 882, leaving out byte 0. It follows at
    // 883 and 884 with the high byte first, unlike the little-endian record fields.
    const uint16_t crc = FrameCrc16(frame + 1, 876 + 6);
    EXPECT_EQ(frame[883], crc >> 8);
    EXPECT_EQ(frame[884], crc & 0xFF);
    // Blocks have a fixed size, so the space behind the 885 bytes must be filled with zeros.
    EXPECT_TRUE(
        std::all_of(frame + 885, frame + kFrameBlockSize, [](uint8_t c) { return c == 0; }));
  }
}

// Tells two outcomes apart: a file that opens but holds no acceptable line gives 0, while a file
// that does not open gives the error value.
TEST_F(Table1208Converter, NoAcceptedLineGivesZeroAndAMissingHostFileMinusOne) {
  dir_.Write("bad.txt", "1,2,3\r\n\r\n");
  EXPECT_EQ(Convert("bad.txt"), 0);
  EXPECT_EQ(dir_.Read("frames.tmp"), "");
  EXPECT_EQ(Convert("no-such-file.txt"), kHostFileNotOpened);
}

TEST_F(Table1208Converter, Utf16FileGivesTheSameFramesAsItsEightBitTwin) {
  std::vector<std::string> f = DistinctFields();
  std::u16string lines = Widen(JoinFields(f)) + u"\r\n";
  f[1] = "x";
  // The slice takes the 40 entry fields, leaving out the four leading fields and the two short
  // texts. Those are written by hand around it, which brings the line back to 46 fields.
  lines += u"7,商品名称,3.25,9," +
           Widen(JoinFields(std::vector<std::string>(f.begin() + 4, f.end() - 2))) +
           u", 短文本 ,第二\r\n";
  lines += u"1,2,3\r\n";  // rejected in both
  lines += Widen(JoinFields(DistinctFields()));
  std::string wide;
  ASSERT_NO_FATAL_FAILURE(ConvertTwins(ConvertTable1208, 1208, lines, 3, &wide));

  // The second line's texts reached their fields in both.
  Record r;
  // The second block starts one block size into the file, and its record 15 bytes after that.
  std::copy_n(reinterpret_cast<const uint8_t*>(wide.data()) + kFrameBlockSize + 15, kRecordSize,
              r.begin());
  EXPECT_EQ(Utf16At(r, kText1, kText1Size), u"商品名称");
  EXPECT_EQ(Utf16At(r, kShortText1, kShortTextSize), u"短文本");
  EXPECT_EQ(Utf16At(r, kShortText2, kShortTextSize), u"第二");
}

}  // namespace
}  // namespace veltrax::records
