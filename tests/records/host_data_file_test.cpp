#include "records/host_data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_env.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Every field of an ASCII line, as 8-bit text and as UTF-16 text.
struct SplitCase {
  std::string line;
  std::vector<std::string> fields;
};

TEST(HostLine, SplitsAtEveryCommaTheSameInBothModes) {
  const SplitCase cases[] = {
      {"", {""}},
      {"1,abc,2.5", {"1", "abc", "2.5"}},
      {",,", {"", "", ""}},
      {"a,,b,", {"a", "", "b", ""}},
      {" 7 ,x\r\n", {" 7 ", "x\r\n"}},
      {"[<2C>],q", {"[<2C>]", "q"}},
  };
  for (const SplitCase& c : cases) {
    HostLine ansi = HostLine::FromAnsi(c.line, &GbkEnv());
    HostLine wide = HostLine::FromUtf16(Widen(c.line), &GbkEnv());
    ASSERT_EQ(ansi.FieldCount(), static_cast<int>(c.fields.size())) << c.line;
    ASSERT_EQ(wide.FieldCount(), static_cast<int>(c.fields.size())) << c.line;
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      HostField a = ansi.Field(n);
      HostField w = wide.Field(n);
      EXPECT_TRUE(a.present && w.present) << c.line << " field " << n;
      EXPECT_EQ(std::string(a.bytes), c.fields[i]) << c.line << " field " << n;
      EXPECT_EQ(std::u16string(w.units), Widen(c.fields[i])) << c.line << " field " << n;
    }
    // Beyond the last field, and before the first, nothing is there.
    const int beyond = static_cast<int>(c.fields.size()) + 1;
    EXPECT_FALSE(ansi.Field(beyond).present);
    EXPECT_FALSE(wide.Field(beyond).present);
    EXPECT_FALSE(ansi.Field(0).present);
  }
}

// The split-once view answers every field and every rest exactly as the
// line's own lookups do, present or not.
TEST(HostFields, AgreesWithTheLinesOwnLookups) {
  const std::string lines[] = {"", ",", "1,abc,2.5", "a,,b,", " 7 ,x\r\n", ",,,,x,,"};
  for (const std::string& text : lines) {
    for (const HostLine& line :
         {HostLine::FromAnsi(text, &GbkEnv()), HostLine::FromUtf16(Widen(text), &GbkEnv())}) {
      const HostFields fields(line);
      EXPECT_EQ(fields.Count(), line.FieldCount()) << text;
      for (int n = -1; n <= line.FieldCount() + 1; ++n) {
        const HostField want = line.Field(n);
        const HostField got = fields.Field(n);
        EXPECT_EQ(got.present, want.present) << text << " field " << n;
        EXPECT_EQ(got.mode, line.mode);
        EXPECT_EQ(got.bytes, want.bytes) << text << " field " << n;
        EXPECT_EQ(got.units, want.units) << text << " field " << n;
        const HostField want_rest = line.RestAfterComma(n);
        const HostField got_rest = fields.RestAfterComma(n);
        EXPECT_EQ(got_rest.present, want_rest.present) << text << " rest " << n;
        EXPECT_EQ(got_rest.bytes, want_rest.bytes) << text << " rest " << n;
        EXPECT_EQ(got_rest.units, want_rest.units) << text << " rest " << n;
      }
    }
  }
}

TEST(HostLine, RestOfTheLineKeepsItsCommas) {
  HostLine ansi = HostLine::FromAnsi("5,title,a,b,,c\r\n", &GbkEnv());
  HostLine wide = HostLine::FromUtf16(u"5,title,a,b,,c\r\n", &GbkEnv());
  EXPECT_EQ(ansi.RestAfterComma(2).bytes, "a,b,,c\r\n");
  EXPECT_EQ(wide.RestAfterComma(2).units, u"a,b,,c\r\n");
  EXPECT_EQ(ansi.RestAfterComma(5).bytes, "c\r\n");
  EXPECT_TRUE(HostLine::FromAnsi("1,", &GbkEnv()).RestAfterComma(1).present);
  EXPECT_TRUE(HostLine::FromAnsi("1,", &GbkEnv()).RestAfterComma(1).Empty());
  EXPECT_FALSE(ansi.RestAfterComma(6).present);
  EXPECT_FALSE(ansi.RestAfterComma(0).present);
}

TEST(HostLine, TrimmingDropsCodesUpTo32AtBothEndsOnly) {
  std::string bytes("\t \0 a\0b \x1f\r\n", 11);
  EXPECT_EQ(TrimField(bytes), std::string_view("a\0b", 3));
  std::u16string units(u"\x01 x y\x20\x0a");
  EXPECT_EQ(TrimField(units), u"x y");
  EXPECT_EQ(TrimField(std::string_view(" \r\n")), "");
  // A two-byte character whose bytes lie above 32 is kept whole.
  EXPECT_EQ(TrimField(std::string_view(" \xB3\xD3 ")), "\xB3\xD3");
  const HostLine line = HostLine::FromUtf16(u"  \u79E4 \r\n", &GbkEnv());
  HostField f = line.Field(1).Trimmed();
  EXPECT_EQ(f.units, u"\u79E4");
}

// The lines a file gives, each as 8-bit bytes (UTF-16 lines narrowed for
// comparison; test texts are ASCII).
std::vector<std::string> ReadAll(const TempDir& dir, const std::string& name,
                                 const std::string& bytes, TextMode* mode = nullptr) {
  dir.Write(name, bytes);
  HostDataFile file(platform::SystemEnv());
  EXPECT_TRUE(file.Open(dir.Path16() + Widen(name)));
  if (mode != nullptr) *mode = file.Mode();
  std::vector<std::string> lines;
  HostLine line;
  while (file.ReadLine(line)) {
    EXPECT_EQ(line.mode, file.Mode());
    lines.push_back(line.mode == TextMode::Ansi
                        ? line.bytes
                        : std::string(line.units.begin(), line.units.end()));
  }
  EXPECT_FALSE(file.ReadLine(line));  // the end stays the end
  return lines;
}

TEST(HostDataFile, LinesEndAtLineFeedsAndTheLastNeedsNone) {
  TempDir dir;
  const std::string text = "1,a\r\n2,b\n\n3,c";
  using Lines = std::vector<std::string>;
  const Lines expected = {"1,a\r\n", "2,b\n", "\n", "3,c"};
  TextMode mode;
  EXPECT_EQ(ReadAll(dir, "ansi.txt", text, &mode), expected);
  EXPECT_EQ(mode, TextMode::Ansi);
  EXPECT_EQ(ReadAll(dir, "wide.txt", Utf16LeBytes(Widen(text), true), &mode), expected);
  EXPECT_EQ(mode, TextMode::Utf16);
  // A file ending with a line feed has no extra empty line.
  EXPECT_EQ(ReadAll(dir, "end.txt", "1\n2\n"), (Lines{"1\n", "2\n"}));
  EXPECT_EQ(ReadAll(dir, "wend.txt", Utf16LeBytes(u"1\n2\n", true)), (Lines{"1\n", "2\n"}));
}

TEST(HostDataFile, OnlyFfFeMakesUtf16Mode) {
  TempDir dir;
  using Lines = std::vector<std::string>;
  TextMode mode;
  // Empty, one byte, and a lone mark: no lines.
  EXPECT_EQ(ReadAll(dir, "empty.txt", "", &mode), Lines{});
  EXPECT_EQ(mode, TextMode::Ansi);
  EXPECT_EQ(ReadAll(dir, "one.txt", "7", &mode), Lines{"7"});
  EXPECT_EQ(mode, TextMode::Ansi);
  EXPECT_EQ(ReadAll(dir, "bom.txt", "\xFF\xFE", &mode), Lines{});
  EXPECT_EQ(mode, TextMode::Utf16);
  // A UTF-8 mark stays part of the first line's first field.
  EXPECT_EQ(ReadAll(dir, "utf8.txt",
                    "\xEF\xBB\xBF"
                    "12,x\n",
                    &mode),
            Lines{"\xEF\xBB\xBF"
                  "12,x\n"});
  EXPECT_EQ(mode, TextMode::Ansi);
  // Big-endian UTF-16 is 8-bit text, its zero bytes included.
  EXPECT_EQ(ReadAll(dir, "be.txt",
                    std::string("\xFE\xFF\0"
                                "1",
                                4),
                    &mode),
            Lines{std::string("\xFE\xFF\0"
                              "1",
                              4)});
  EXPECT_EQ(mode, TextMode::Ansi);
  // A lone byte behind the last whole unit is no character.
  EXPECT_EQ(ReadAll(dir, "odd.txt", Utf16LeBytes(u"ab", true) + "c"), Lines{"ab"});
}

TEST(HostDataFile, ALongLineComesWholeInEitherMode) {
  TempDir dir;
  const std::string long_line = "1," + std::string(2998, 'x');
  ASSERT_EQ(long_line.size(), 3000u);
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadAll(dir, "long.txt", long_line + "\r\n2\n"), (Lines{long_line + "\r\n", "2\n"}));
  EXPECT_EQ(ReadAll(dir, "wlong.txt", Utf16LeBytes(Widen(long_line + "\n2"), true)),
            (Lines{long_line + "\n", "2"}));
}

// Plain ASCII skips the code page converter; what it gives must still be
// what the converter gives, also in a code page where the backslash and the
// tilde are other characters.
TEST(HostField, ConversionsMatchTheCodePageConverter) {
  const std::string texts[] = {"Whole milk 1L", "a\\b", "x~y", "tab\there", "\xB3\xD3"};
  for (const char* page : {"GBK", "SHIFT_JIS"}) {
    platform::testing::CodePageEnv code_page(platform::SystemEnv(), page);
    for (const std::string& text : texts) {
      const HostLine ansi = HostLine::FromAnsi(text, &code_page);
      EXPECT_EQ(ansi.Field(1).ToUtf16(), code_page.AnsiToUtf16(text)) << page << " " << text;
      const std::u16string units = code_page.AnsiToUtf16(text);
      const HostLine wide = HostLine::FromUtf16(units, &code_page);
      EXPECT_EQ(wide.Field(1).ToAnsi(), code_page.Utf16ToAnsi(units)) << page << " " << text;
    }
  }
}

// A line read from a file converts in its reader's code page, every field
// of it, split either way; a line built without an Env keeps ASCII only.
TEST(HostField, ConvertsInTheCodePageOfTheReadersEnv) {
  TempDir dir;
  dir.Write("gbk.txt", "1,\xB3\xD3,x\r\n");
  HostDataFile file(GbkEnv());
  ASSERT_TRUE(file.Open(dir.Path16() + u"gbk.txt"));
  HostLine line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line.Field(2).ToUtf16(), u"秤");
  EXPECT_EQ(line.RestAfterComma(1).Trimmed().ToUtf16(), u"秤,x");
  EXPECT_EQ(HostFields(line).Field(2).ToUtf16(), u"秤");

  const HostLine bare = HostLine::FromAnsi("1,\xB3\xD3");
  EXPECT_EQ(bare.Field(2).ToUtf16(), u"\uFFFD\uFFFD");
  EXPECT_EQ(HostLine::FromUtf16(u"秤a").Field(1).ToAnsi(), "?a");
}

// Files are read in blocks of 64 KiB: lines that straddle a block's end,
// and a UTF-16 unit split across two blocks, come whole.
TEST(HostDataFile, LinesAcrossReadBlocksComeWhole) {
  TempDir dir;
  std::vector<std::string> expected;
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) {
    expected.push_back(std::to_string(i) + "," + std::string(static_cast<size_t>(i % 97), 'q') +
                       "\r\n");
    text += expected.back();
  }
  expected.push_back(std::string(70000, 'z'));  // longer than a block, no line end
  text += expected.back();
  EXPECT_EQ(ReadAll(dir, "blocks.txt", text), expected);
  // Behind the mark every unit starts at an even offset of the file, so an
  // odd-sized block would split units; the text comes back all the same.
  EXPECT_EQ(ReadAll(dir, "wblocks.txt", Utf16LeBytes(Widen(text), true)), expected);
}

TEST(HostDataFile, AMissingFileDoesNotOpen) {
  TempDir dir;
  HostDataFile file(platform::SystemEnv());
  EXPECT_FALSE(file.Open(dir.Path16() + u"absent.txt"));
  HostLine line;
  EXPECT_FALSE(file.ReadLine(line));
}

}  // namespace
}  // namespace veltrax::records
