/*
 * Feeds host-line fields to the codecs and compares the values they return, then calls the
 * matching Store functions and compares the record bytes they write. The number and date cases go
 * through Both, which holds the same text as an 8-bit line and as a UTF-16 line, so one expected
 * value serves both modes. Unreadable numbers are expected to give 0 and unreadable dates the
 * current time, as a codec returns a plain value with no error sign. The clock is fixed and handed
 * to the date codec as an argument, so results do not depend on the day of the run.
 */
#include "records/send_codecs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/clock_guard.h"
#include "support/gbk_env.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
// A line holding one field, in each mode; the codecs must agree on both.
struct Both {
  // Builds the UTF-16 text by widening each char, which is right for ASCII alone; a GBK byte such
  // as 0xD6 would not become the character it belongs to.
  explicit Both(const std::string& ascii)
      : ansi(HostLine::FromAnsi(ascii, &GbkEnv())),
        wide(HostLine::FromUtf16(std::u16string(ascii.begin(), ascii.end()), &GbkEnv())) {}
  HostLine ansi, wide;
  // The case text must hold no comma, or Field(1) would end there. The field is a view, so this
  // object must outlive it.
  HostField A() const { return ansi.Field(1); }
  HostField W() const { return wide.Field(1); }
};

template <typename T>
struct NumberCase {
  std::string text;
  T expected;
};

// 4294967297 is 2^32 + 1 and leaves 1 in its low 32 bits. Blanks around a number are dropped, but
// other trailing text makes the whole field 0: 12abc gives 0, not 12.
TEST(SendCodecs, IntegerCodecKeepsTheLow32BitsOfA64BitRead) {
  const NumberCase<uint32_t> cases[] = {
      {"42", 42},
      {" 42 \r\n", 42},
      {"\t-7", 0xFFFFFFF9u},
      {"+9", 9},
      {"4294967295", 0xFFFFFFFFu},
      {"-1", 0xFFFFFFFFu},
      {"-2147483648", 0x80000000u},
      {"4294967296", 0},
      {"4294967297", 1},
      {"9223372036854775807", 0xFFFFFFFFu},
      {"-9223372036854775808", 0},
      {"9223372036854775808", 0},  // beyond 64 bits: not an integer
      {"-9223372036854775807", 1},
      {"-9223372036854775809", 0},
      {"-9223372036854775810", 0},
      {"-92233720368547758070", 0},
      {"12abc", 0},
      {"1.5", 0},
      {"1 2", 0},
      {"-", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    Both f(c.text);
    EXPECT_EQ(IntegerCodec(f.A()), c.expected) << c.text;
    EXPECT_EQ(IntegerCodec(f.W()), c.expected) << c.text;
  }
}

// The widths treat large numbers differently: ShortCodec wraps, so 70000 becomes 70000 - 65536 =
// 4464 and -1 becomes 0xFFFF, while ByteCodec gives 0 for both 256 and -1. FlagCodec compares the
// trimmed text, not a number, so 01 is not set.
TEST(SendCodecs, ShortByteAndFlagCodecs) {
  const NumberCase<uint16_t> shorts[] = {
      {"70000", 4464},   {"-1", 0xFFFF}, {"65535", 65535}, {"2147483647", 0xFFFF},
      {"2147483648", 0}, {"x1", 0},      {" 12 ", 12},
  };
  for (const auto& c : shorts) {
    // The temporary Both lives to the end of this expression, so the field must be used within it;
    // a field kept in a variable would view a destroyed line.
    EXPECT_EQ(ShortCodec(Both(c.text).A()), c.expected) << c.text;
    EXPECT_EQ(ShortCodec(Both(c.text).W()), c.expected) << c.text;
  }
  const NumberCase<uint8_t> bytes[] = {
      {"255", 255}, {"0", 0}, {" 17\r\n", 17}, {"256", 0}, {"-1", 0}, {"4294967296", 0}, {"a", 0},
  };
  for (const auto& c : bytes) {
    EXPECT_EQ(ByteCodec(Both(c.text).A()), c.expected) << c.text;
    EXPECT_EQ(ByteCodec(Both(c.text).W()), c.expected) << c.text;
  }
  const NumberCase<uint8_t> flags[] = {
      {"1", 1}, {" 1", 1}, {"1\r\n", 1}, {"01", 0}, {"2", 0}, {"yes", 0}, {"", 0}, {"1.0", 0},
  };
  for (const auto& c : flags) {
    EXPECT_EQ(FlagCodec(Both(c.text).A()), c.expected) << c.text;
    EXPECT_EQ(FlagCodec(Both(c.text).W()), c.expected) << c.text;
  }
}

// A leftover part of a hundredth counts upward unless it is tiny: 0.004 is 0.4 hundredths and
// gives 1, while 0.00004 is 0.004 hundredths and gives 0. Upward means toward plus infinity, so
// -1.234, which is -123.4 hundredths, gives -123.
TEST(SendCodecs, DecimalCodecScalesAndRoundsByHalfAHundredth) {
  const NumberCase<uint32_t> cases[] = {
      {"12.34", 1234},
      {"12.345", 1235},
      {"12.3449", 1235},
      {"12.34004", 1234},
      {"0.29", 29},
      {"0.004", 1},
      {"0.00499", 1},
      {"0.005", 1},
      {"0.00004", 0},
      {"-1.234", static_cast<uint32_t>(-123)},
      {"-0.5", static_cast<uint32_t>(-50)},
      {"19.99", 1999},
      {" 3 ", 300},
      {"+2.5", 250},
      {".5", 50},
      {"7.", 700},
      {"42949672.95", 0xFFFFFFFFu},
      {"42949672.96", 0},  // 2^32 hundredths: the low 32 bits are zero
      {"abc", 0},
      {"", 0},
      {"1.2.3", 0},
      {"1e3", 0},
      {".", 0},
      {"99999999999999999999999", 0},  // no 64-bit value
  };
  for (const auto& c : cases) {
    Both f(c.text);
    EXPECT_EQ(DecimalCodec(f.A()), c.expected) << c.text;
    EXPECT_EQ(DecimalCodec(f.W()), c.expected) << c.text;
  }
}

// At three places 1.23456 is 1234.56 and goes up to 1235. A count of decimals outside 0 to 5 gives
// 0 even though the text is readable.
TEST(SendCodecs, DecimalCodecTakesDecimalsFromZeroToFive) {
  Both f("1.23456");
  EXPECT_EQ(DecimalCodec(f.A(), 0), 2u);  // any fraction above 0.005 rounds up
  EXPECT_EQ(DecimalCodec(f.A(), 3), 1235u);
  EXPECT_EQ(DecimalCodec(f.A(), 5), 123456u);
  EXPECT_EQ(DecimalCodec(f.A(), 6), 0u);
  EXPECT_EQ(DecimalCodec(f.A(), -1), 0u);
}

// The two fallbacks differ: a readable date before today gives today's midnight, while unreadable
// text gives the full current time. The clock stands at 16:47:36 so that they can be told apart.
// Dates are compared by day, which is why 01:00 today is kept although it has passed.
TEST(SendCodecs, DateTimeCodecReadsDatesAndNeverGoesBeforeToday) {
  const testing::FixedClockEnv clock(2026, 12, 22, 16, 47, 36);
  const PackedDateTime now{26, 12, 22, 16, 47, 36};
  const PackedDateTime midnight{26, 12, 22, 0, 0, 0};
  const NumberCase<PackedDateTime> cases[] = {
      {"2030-01-02 03:04:05", {30, 1, 2, 3, 4, 5}},
      {" 2030-01-02 \r\n", {30, 1, 2, 0, 0, 0}},
      {"2030-1-2 3:04", {30, 1, 2, 3, 4, 0}},
      {"2126-12-31 23:59:59", {26, 12, 31, 23, 59, 59}},  // year modulo 100
      {"2026-12-22 01:00:00", {26, 12, 22, 1, 0, 0}},     // today, earlier hour: kept
      {"2026-12-22", midnight},
      {"2026-12-21 23:59:59", midnight},  // yesterday
      {"2025-06-01", midnight},           // last year
      {"12:30:00", midnight},             // a time alone lies before today
      {"", now},
      {"soon", now},
      {"2030-02-30", now},  // no such day
      {"2030-13-01", now},
      {"2030-01-02 24:00:00", now},
      {"2030/01/02", now},
      {"2030-01-02x", now},
  };
  for (const auto& c : cases) {
    Both f(c.text);
    EXPECT_EQ(DateTimeCodec(f.A(), clock.Now()), c.expected) << c.text;
    EXPECT_EQ(DateTimeCodec(f.W(), clock.Now()), c.expected) << c.text;
  }
}

TEST(SendCodecs, DateTimeCodecAcceptsTheLeapDay) {
  const testing::FixedClockEnv clock(2027, 3, 1, 0, 0, 0);
  EXPECT_EQ(DateTimeCodec(Both("2028-02-29").A(), clock.Now()),
            (PackedDateTime{28, 2, 29, 0, 0, 0}));
  // 2027 has no 29 February, so the text is unreadable as a date and gives the clock's time.
  EXPECT_EQ(DateTimeCodec(Both("2027-02-29").A(), clock.Now()),
            (PackedDateTime{27, 3, 1, 0, 0, 0}));
}

TEST(SendCodecs, TextCodecsConvertBetweenModesAndCutToTheWidth) {
  // A field views its line's text, so the lines outlive the fields.
  const HostLine wide_line = HostLine::FromUtf16(u" \u79E4\u540Dx ,", &GbkEnv());  // 秤名x
  const HostLine ansi_line = HostLine::FromAnsi(" \xB3\xD3\xC3\xFBx ,", &GbkEnv());
  const HostField wide = wide_line.Field(1);
  const HostField ansi = ansi_line.Field(1);
  // 8-bit codec: UTF-16 converts to the code page; a cut may split a character.
  EXPECT_EQ(AnsiTextCodec(wide, 16), "\xB3\xD3\xC3\xFBx");
  EXPECT_EQ(AnsiTextCodec(ansi, 16), "\xB3\xD3\xC3\xFBx");
  EXPECT_EQ(AnsiTextCodec(wide, 3), "\xB3\xD3\xC3");
  EXPECT_EQ(AnsiTextCodec(HostLine::FromUtf16(u"\U0001F600", &GbkEnv()).Field(1), 8),
            "??");  // a mark per unit
  // UTF-16 codec: 8-bit converts from the code page; width counts bytes.
  EXPECT_EQ(Utf16TextCodec(ansi, 16), u"\u79E4\u540Dx");
  EXPECT_EQ(Utf16TextCodec(wide, 4), u"\u79E4\u540D");
  // Five bytes hold two whole units; half a unit is not stored.
  EXPECT_EQ(Utf16TextCodec(wide, 5), u"\u79E4\u540D");
  const std::u16string pair = u"\U0001F600";
  // Two bytes hold one unit, so the surrogate pair is split and its first half stays.
  EXPECT_EQ(Utf16TextCodec(HostLine::FromUtf16(pair, &GbkEnv()).Field(1), 2), pair.substr(0, 1));
}

// The offsets run back to back (1 + 4 = 5, 5 + 2 = 7 and so on), with byte 0 and bytes 31 to 39 as
// margins that must stay 0. 305419896 is 0x12345678, stored low byte first, and 12.34 becomes
// 1234, or 0x04D2.
TEST(SendCodecs, StoresWriteLittleEndianAtTheOffsetAndNothingElse) {
  const testing::FixedClockEnv clock(2026, 12, 22, 16, 47, 36);
  HostLine line = HostLine::FromAnsi(
      "305419896,4660,200,1,12.34,2030-01-02 03:04:05,ab\xB3\xD3,xy\n", &GbkEnv());
  std::vector<uint8_t> r(40, 0);
  StoreInteger(r.data(), 1, line.Field(1));
  StoreShort(r.data(), 5, line.Field(2));
  StoreByte(r.data(), 7, line.Field(3));
  StoreFlag(r.data(), 8, line.Field(4));
  StoreDecimal(r.data(), 9, line.Field(5));
  StoreDateTime(r.data(), 13, line.Field(6), clock.Now());
  StoreAnsiText(r.data(), 19, 6, line.Field(7));
  StoreUtf16Text(r.data(), 25, 6, line.Field(8));
  const std::vector<uint8_t> expected = {
      0,   0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 200, 1, 0xD2, 0x04, 0, 0,  // 0..12
      30,  1,    2,    3,    4,    5,                                     // 13..18
      'a', 'b',  0xB3, 0xD3, 0,    0,                                     // 19..24
      'x', 0,    'y',  0,    0,    0,                                     // 25..30
      0,   0,    0,    0,    0,    0,    0,    0,   0,                    // 31..39
  };
  EXPECT_EQ(r, expected);
}

TEST(SendCodecs, PreparedTextsAreCutAndLeaveTheRestOfTheField) {
  // The 0xAA fill shows which bytes were written: byte 6 belongs to the second field's width of 3
  // but is left alone.
  std::vector<uint8_t> r(8, 0xAA);
  StoreAnsiBytes(r.data(), 1, 3, "abcdef");
  StoreUtf16Units(r.data(), 4, 3, u"\u1234\u5678");  // an odd width holds one unit
  EXPECT_EQ(r, (std::vector<uint8_t>{0xAA, 'a', 'b', 'c', 0x34, 0x12, 0xAA, 0xAA}));
}

}  // namespace
}  // namespace veltrax::records
