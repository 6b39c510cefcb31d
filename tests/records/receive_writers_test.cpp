/*
 * Feeds raw field bytes, low byte first, to the writers and readers for received records and
 * compares the text they return. Numbers and dates become text directly; text fields are also
 * trimmed, and 8-bit ones are converted in the given Env's code page. The tests share no state,
 * and clock and code page are fixed so that results do not depend on the machine.
 */
#include "records/receive_writers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/clock_guard.h"
#include "support/gbk_env.h"

namespace veltrax::records {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReceiveWriters, IntegersOfEachWidthSignedAndUnsigned) {
  struct Case {
    Bytes field;
    bool is_signed;
    std::u16string expected;
  };
  const Case cases[] = {
      {{0x2A}, true, u"42"},
      {{0xFF}, true, u"-1"},
      {{0xFF}, false, u"255"},
      {{0x34, 0x12}, true, u"4660"},
      {{0x00, 0x80}, true, u"-32768"},
      {{0x00, 0x80}, false, u"32768"},
      {{0, 0, 0, 0}, true, u"0"},
      {{0x78, 0x56, 0x34, 0x12}, true, u"305419896"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, true, u"-1"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, false, u"4294967295"},
      {{0x00, 0x00, 0x00, 0x80}, true, u"-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteInteger(c.field.data(), c.field.size(), c.is_signed), c.expected)
        << c.field.size() << (c.is_signed ? " signed" : " unsigned");
  }
  // The smallest value has no positive counterpart in 64 bits, so negating it before writing the
  // digits would overflow.
  EXPECT_EQ(WriteSigned(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(WriteUnsigned(UINT64_MAX), u"18446744073709551615");
}

TEST(ReceiveWriters, FlagIsOneOnlyForTheByteOne) {
  const uint8_t values[] = {0, 1, 2, 0xFF};
  const char16_t* expected[] = {u"0", u"1", u"0", u"0"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(WriteFlag(&values[i]), expected[i]) << int(values[i]);
}

TEST(ReceiveWriters, DecimalIsUnsignedHundredthsWithTwoDecimals) {
  struct Case {
    uint32_t value;
    std::u16string expected;
  };
  // The value splits into whole units and a two-digit rest, so 5 gives 0 and 05. The last two
  // cases use the top bit, which must not turn into a sign.
  const Case cases[] = {
      {1234, u"12.34"},
      {5, u"0.05"},
      {0, u"0.00"},
      {100, u"1.00"},
      {1999, u"19.99"},
      {0xFFFFFFFFu, u"42949672.95"},
      {0x80000000u, u"21474836.48"},
  };
  for (const Case& c : cases) {
    const uint8_t le[4] = {uint8_t(c.value), uint8_t(c.value >> 8), uint8_t(c.value >> 16),
                           uint8_t(c.value >> 24)};
    EXPECT_EQ(WriteDecimal(le), c.expected) << c.value;
  }
}

TEST(ReceiveWriters, DateTimeWritesValidMomentsAndTodayAtMidnightOtherwise) {
  const testing::FixedClockEnv clock(2026, 12, 22, 16, 47, 36);
  const std::u16string today = u"2026-12-22 00:00:00";
  struct Case {
    Bytes field;
    std::u16string expected;
  };
  // The signed first byte is added to 2000, so 0x80 is -128 and gives 1872. One part out of range
  // discards the whole moment, time included, and February 29 passes in 2028 but not in 2027.
  const Case cases[] = {
      {{30, 1, 2, 3, 4, 5}, u"2030-01-02 03:04:05"},
      {{0, 12, 31, 23, 59, 59}, u"2000-12-31 23:59:59"},
      {{127, 1, 1, 0, 0, 0}, u"2127-01-01 00:00:00"},
      {{0x80, 1, 1, 0, 0, 0}, u"1872-01-01 00:00:00"},  // signed year byte
      {{0xFF, 6, 15, 12, 0, 0}, u"1999-06-15 12:00:00"},
      {{28, 2, 29, 0, 0, 0}, u"2028-02-29 00:00:00"},
      {{27, 2, 29, 0, 0, 0}, today},
      {{30, 13, 2, 3, 4, 5}, today},
      {{30, 0, 2, 3, 4, 5}, today},
      {{30, 4, 31, 3, 4, 5}, today},
      {{30, 1, 2, 24, 4, 5}, today},
      {{30, 1, 2, 3, 60, 5}, today},
      {{30, 1, 2, 3, 4, 60}, today},
      {{30, 1, 2, 0xFF, 4, 5}, today},  // -1 hours
      {{0, 0, 0, 0, 0, 0}, today},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteDateTime(c.field.data(), clock.Now()), c.expected)
        << int(c.field[0]) << "-" << int(c.field[1]) << "-" << int(c.field[2]);
  }
}

TEST(ReceiveWriters, FieldReadersTrimTheFillAndKeepInnerZeros) {
  const uint8_t ansi[] = {' ', 0xB3, 0xD3, 'a', 0, 'b', ' ', 0, 0, 0};
  // The explicit length keeps the inner zero in the expected text, which would otherwise end
  // there.
  EXPECT_EQ(ReadAnsiField(ansi, sizeof ansi, &testing::GbkEnv()), std::u16string(u"\u79E4a\0b", 4));
  const uint8_t full[] = {'a', 'b', 'c'};  // a full field has no terminator
  EXPECT_EQ(ReadAnsiField(full, 3, &testing::GbkEnv()), u"abc");
  const uint8_t empty[6] = {};
  EXPECT_EQ(ReadAnsiField(empty, 6, &testing::GbkEnv()), u"");
  EXPECT_EQ(ReadUtf16Field(empty, 6), u"");

  // Of the six whole units, the leading space and the two closing zeros go, while the zero between
  // the characters stays.
  const uint8_t wide[] = {' ', 0, 0xE4, 0x79, 0, 0, 'x', 0, 0, 0, 0, 0, 0x7F};
  // The odd last byte is no unit and is not read.
  EXPECT_EQ(ReadUtf16Field(wide, sizeof wide), std::u16string(u"\u79E4\0x", 3));
  // Trimming must compare whole units: the low byte 0x20 alone would pass for a space.
  const uint8_t high[] = {0x20, 0x01, 0x09, 0x00};  // U+0120 is above 32 in its unit
  EXPECT_EQ(ReadUtf16Field(high, 4), u"\u0120");
}

}  // namespace
}  // namespace veltrax::records
