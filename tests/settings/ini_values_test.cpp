/*
 * Checks the parsers that turn INI texts into numbers, flags and scale ids. Three of them return
 * nullopt for a text that is no number or does not fit, which leaves the choice of a default to
 * the caller; ParseScaleId has no such answer and gives 0 instead.
 */
#include "settings/ini_values.h"

#include <gtest/gtest.h>

#include "platform/utf.h"

namespace veltrax::settings {
namespace {

struct Int64Case {
  const char16_t* text;
  std::optional<int64_t> expected;
};

// Blanks around the number and one sign are accepted, but the rest must be decimal digits to the
// end. Both 64-bit limits parse, and one step beyond either gives nullopt rather than a clamped
// value.
TEST(IniValues, ParseInt64ReadsWholeDecimalTexts) {
  const Int64Case cases[] = {
      {u"0", 0},
      {u"42", 42},
      {u"  42\t", 42},
      {u"+7", 7},
      {u"-7", -7},
      {u"007", 7},
      {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"9223372036854775808", std::nullopt},
      {u"-9223372036854775809", std::nullopt},
      {u"99999999999999999999999", std::nullopt},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"+", std::nullopt},
      {u"-", std::nullopt},
      {u"4 2", std::nullopt},
      {u"42x", std::nullopt},
      {u"x42", std::nullopt},
      {u"0x10", std::nullopt},
      {u"1e3", std::nullopt},
      {u"1.0", std::nullopt},
      {u"1,000", std::nullopt},
      {u"--1", std::nullopt},
      {u"\uFF11", std::nullopt},  // a full-width digit is no digit here
  };
  for (const Int64Case& c : cases) {
    EXPECT_EQ(ParseInt64(c.text), c.expected) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(IniValues, ParseInt32KeepsToItsRange) {
  EXPECT_EQ(ParseInt32(u"2147483647"), INT32_MAX);
  EXPECT_EQ(ParseInt32(u"-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseInt32(u"2147483648"), std::nullopt);
  EXPECT_EQ(ParseInt32(u"-2147483649"), std::nullopt);
  EXPECT_EQ(ParseInt32(u" 5001 "), 5001);
  EXPECT_EQ(ParseInt32(u"5001a"), std::nullopt);
}

// A word such as true is no number and gives nullopt, not false.
TEST(IniValues, ParseBoolIsAnIntegerNonZeroTrue) {
  EXPECT_EQ(ParseBool(u"1"), true);
  EXPECT_EQ(ParseBool(u"0"), false);
  EXPECT_EQ(ParseBool(u"-1"), true);
  EXPECT_EQ(ParseBool(u"2"), true);
  EXPECT_EQ(ParseBool(u" 0 "), false);
  EXPECT_EQ(ParseBool(u"true"), std::nullopt);
  EXPECT_EQ(ParseBool(u""), std::nullopt);
}

struct ScaleIdCase {
  const char16_t* text;
  uint32_t expected;
};

// A negative number is cut to its low 32 bits, so -4294967295 gives 1. A positive one above
// 4294967295 gives 0 rather than its low bits, which for 9999999999 would be 1410065407.
TEST(IniValues, ParseScaleIdTakesTheLow32BitsOfASigned64BitNumber) {
  const ScaleIdCase cases[] = {
      {u"", 0},
      {u"abc", 0},
      {u"12a", 0},
      {u"0", 0},
      {u"123456", 123456},
      {u"4294967295", 4294967295u},
      {u"4294967296", 0},
      {u"9999999999", 0},
      {u"-1", 4294967295u},
      {u"-4294967295", 1},
      {u"-4294967296", 0},
      {u"-9223372036854775808", 0},
      {u"99999999999999999999", 0},
  };
  for (const ScaleIdCase& c : cases) {
    EXPECT_EQ(ParseScaleId(c.text), c.expected) << platform::Utf16ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace veltrax::settings
