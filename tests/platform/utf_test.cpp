#include "platform/utf.h"

#include <gtest/gtest.h>

namespace veltrax::platform {
namespace {

TEST(Utf, RoundTripsEveryLengthIncludingASurrogatePair) {
  // One, two, three and four UTF-8 bytes; the last is a surrogate pair.
  const std::u16string text = u"A\u00E9\u5B8B\U0001F600";
  const std::string bytes = "A\xC3\xA9\xE5\xAE\x8B\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(text), bytes);
  EXPECT_EQ(Utf8ToUtf16(bytes), text);
  EXPECT_EQ(Utf8ToUtf16(bytes).size(), 5u);
}

TEST(Utf, InvalidInputGivesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},              // a byte that never starts a character
      {"a\xE5\xAE", u"a\uFFFD"},  // cut off by the end
      {"\xE5\xAE"
       "b",
       u"\uFFFDb"},                   // cut off by a plain byte, which survives
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong form of '/'
      {"\xED\xA0\x80"
       "c",
       u"\uFFFDc"},                     // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases) {
    const std::u16string got = Utf8ToUtf16(c.bytes);
    EXPECT_EQ(Utf16ToUtf8(got), Utf16ToUtf8(c.text)) << "input " << testing::PrintToString(c.bytes);
  }
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace veltrax::platform
