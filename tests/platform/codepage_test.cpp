// The code page: the system's through SystemEnv(), and a chosen one through
// the Env that fixes it.
#include <gtest/gtest.h>

#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"

namespace veltrax::platform {
namespace {

using platform::testing::CodePageEnv;

TEST(CodePage, GbkRoundTripOfChineseText) {
  CodePageEnv gbk(SystemEnv(), "GBK");
  ASSERT_TRUE(gbk.Opened());
  EXPECT_EQ(gbk.CodePageName(), "GBK");
  EXPECT_EQ(gbk.Utf16ToAnsi(u"宋体"), "\xCB\xCE\xCC\xE5");
  EXPECT_EQ(gbk.AnsiToUtf16("\xCB\xCE\xCC\xE5"), u"宋体");
  EXPECT_EQ(gbk.AnsiToUtf16("IP=\xB3\xD3"), u"IP=秤");
}

TEST(CodePage, GbkBytesThatDoNotConvertGiveReplacementCharacters) {
  CodePageEnv gbk(SystemEnv(), "GBK");
  EXPECT_EQ(gbk.AnsiToUtf16("a\xFF"
                            "b"),
            u"a\uFFFDb");
  EXPECT_EQ(gbk.AnsiToUtf16("a\x81"), u"a\uFFFD");  // a lead byte cut off by the end
  // A long text crosses the converter's buffer and still comes out whole.
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "\xCB\xCE";
  EXPECT_EQ(gbk.AnsiToUtf16(many + "\xFF"), std::u16string(1500, u'宋') + u"\uFFFD");
}

TEST(CodePage, CharactersTheCodePageLacksGiveQuestionMarks) {
  CodePageEnv gbk(SystemEnv(), "GBK");
  // One mark per unit of the pair, as on Windows.
  EXPECT_EQ(gbk.Utf16ToAnsi(u"a\U0001F600b"), "a??b");
  EXPECT_EQ(gbk.Utf16ToAnsi(std::u16string(u"x") + char16_t(0xDC00) + u"y"), "x?y");
}

TEST(CodePage, AFixedCodePageLeavesTheSystemsAlone) {
  const std::string system = SystemEnv().CodePageName();
  // The C locale's plain ASCII counts as UTF-8.
  EXPECT_NE(system, "ANSI_X3.4-1968");
  CodePageEnv gbk(SystemEnv(), "GBK");
  EXPECT_EQ(gbk.AnsiToUtf16("\xCB\xCE"), u"宋");
  EXPECT_EQ(SystemEnv().CodePageName(), system);
  if (system == "UTF-8") {
    EXPECT_EQ(SystemEnv().AnsiToUtf16("\xCB\xCE"), u"\uFFFD\uFFFD");
  }
}

TEST(CodePage, Utf8CodePageConverts) {
  CodePageEnv utf8(SystemEnv(), "UTF-8");
  EXPECT_EQ(utf8.AnsiToUtf16("\xE5\xAE\x8B\xE4\xBD\x93"), u"宋体");
  EXPECT_EQ(utf8.Utf16ToAnsi(u"宋体"), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_EQ(utf8.AnsiToUtf16("\xE5\xAE"), u"\uFFFD");
}

TEST(CodePage, ACodePageTheSystemLacksKeepsAsciiOnly) {
  CodePageEnv unknown(SystemEnv(), "NO-SUCH-CODE-SET");
  EXPECT_FALSE(unknown.Opened());
  EXPECT_EQ(unknown.AnsiToUtf16("a\xCB"), u"a\uFFFD");
  EXPECT_EQ(unknown.Utf16ToAnsi(u"a宋"), "a?");
}

TEST(CodePage, AsciiAndEmptyTextsPassUnchanged) {
  Env& env = SystemEnv();
  EXPECT_EQ(env.AnsiToUtf16(""), u"");
  EXPECT_EQ(env.Utf16ToAnsi(u""), "");
  EXPECT_EQ(env.AnsiToUtf16("192.168.0.1,2"), u"192.168.0.1,2");
  EXPECT_EQ(env.Utf16ToAnsi(u"ScaleNoList=1-3"), "ScaleNoList=1-3");
}

}  // namespace
}  // namespace veltrax::platform
