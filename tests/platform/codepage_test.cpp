#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "support/code_page_guard.h"

namespace veltrax::platform {
namespace {

#ifndef _WIN32

TEST(CodePage, GbkRoundTripOfChineseText) {
  testing::CodePageGuard gbk("GBK");
  EXPECT_EQ(CodePageName(), "GBK");
  EXPECT_EQ(Utf16ToAnsi(u"宋体"), "\xCB\xCE\xCC\xE5");
  EXPECT_EQ(AnsiToUtf16("\xCB\xCE\xCC\xE5"), u"宋体");
  EXPECT_EQ(AnsiToUtf16("IP=\xB3\xD3"), u"IP=秤");
}

TEST(CodePage, GbkBytesThatDoNotConvertGiveReplacementCharacters) {
  testing::CodePageGuard gbk("GBK");
  EXPECT_EQ(AnsiToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(AnsiToUtf16("a\x81"), u"a\uFFFD");  // a lead byte cut off by the end
  // A long text crosses the converter's buffer and still comes out whole.
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "\xCB\xCE";
  EXPECT_EQ(AnsiToUtf16(many + "\xFF"), std::u16string(1500, u'宋') + u"\uFFFD");
}

TEST(CodePage, CharactersTheCodePageLacksGiveQuestionMarks) {
  testing::CodePageGuard gbk("GBK");
  EXPECT_EQ(Utf16ToAnsi(u"a\U0001F600b"), "a??b");  // one mark per unit of the pair, as on Windows
  EXPECT_EQ(Utf16ToAnsi(std::u16string(u"x") + char16_t(0xDC00) + u"y"), "x?y");
}

TEST(CodePage, EmptyNameRestoresTheSystemCodePage) {
  const std::string system = CodePageName();
  // The C locale's plain ASCII counts as UTF-8.
  EXPECT_NE(system, "ANSI_X3.4-1968");
  SetCodePageForTests("GBK");
  SetCodePageForTests("");
  EXPECT_EQ(CodePageName(), system);
}

TEST(CodePage, Utf8CodePageConverts) {
  testing::CodePageGuard utf8("UTF-8");
  EXPECT_EQ(AnsiToUtf16("\xE5\xAE\x8B\xE4\xBD\x93"), u"宋体");
  EXPECT_EQ(Utf16ToAnsi(u"宋体"), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_EQ(AnsiToUtf16("\xE5\xAE"), u"\uFFFD");
}

#endif

TEST(CodePage, AsciiAndEmptyTextsPassUnchanged) {
  EXPECT_EQ(AnsiToUtf16(""), u"");
  EXPECT_EQ(Utf16ToAnsi(u""), "");
  EXPECT_EQ(AnsiToUtf16("192.168.0.1,2"), u"192.168.0.1,2");
  EXPECT_EQ(Utf16ToAnsi(u"ScaleNoList=1-3"), "ScaleNoList=1-3");
}

}  // namespace
}  // namespace veltrax::platform
