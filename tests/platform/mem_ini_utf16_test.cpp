/*
 * Checks an INI store that decodes UTF-16 little-endian bytes into sections and keys, answers and
 * changes them in memory, and writes them back with a byte order mark. Section names match without
 * regard to case, and a repeated section joins the first of its name. Loading replaces the earlier
 * contents, and saving brings line ends and blank lines to one form.
 */
#include "platform/mem_ini_utf16.h"

#include <gtest/gtest.h>

#include "platform/system_env.h"
#include "platform/utf.h"
#include "support/temp_dir.h"

namespace veltrax::platform {
namespace {

using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

// Used as the default for reads, so that a missing key can be told from a key whose value is
// empty.
constexpr char16_t kAbsent[] = u"<absent>";

TEST(MemIniUtf16, LoadTable) {
  MemIniUtf16 ini;
  // The text mixes \r\n, \n and \r, and each of them ends a line.
  ini.LoadFromBytes(Utf16LeBytes(u"orphan=1\r\n"
                                 u"[ CN ]\r\n"
                                 u"\t连接中... = Connecting \x01\r\n"
                                 u"; 完成=hidden\r\n"
                                 u"\r\n"
                                 u"完成\n"
                                 u"a=b=c\r"
                                 u"[EN]\r\n"
                                 u"连接中...=Connecting...\r\n"
                                 u"[cn]\r\n"
                                 u"中止=Stop\r\n"
                                 u"完成=second\r\n"
                                 u"[broken\r\n"
                                 u"x=1",
                                 true) +
                    "\x41");  // an odd last byte is ignored
  // A line splits at its first '=', so "a=b=c" gives key "a" with value "b=c". A key ahead of the
  // first section belongs to none, not even to the one with the empty name.
  const struct {
    const char16_t* section;
    const char16_t* key;
    std::u16string expected;
  } cases[] = {
      {u"CN", u"连接中...", u"Connecting"},  // blanks and control characters trimmed
      {u"cn", u"完成", u""},                 // a line without '=' is a key with no value
      {u"CN", u"a", u"b=c"},
      {u"CN", u"中止", u"Stop"},  // a repeated section merges into the first
      {u"EN", u"连接中...", u"Connecting..."},
      {u"cn", u"x", u"1"},  // "[broken" opens nothing; it is a key
      {u"CN", u"[broken", u""},
      {u"EN", u"x", kAbsent},
      {u"", u"orphan", kAbsent},
      {u"CN", u"; 完成", kAbsent},
      {u"RUS", u"完成", kAbsent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, kAbsent), c.expected)
        << "[" << Utf16ToUtf8(c.section) << "] " << Utf16ToUtf8(c.key);
  }
  // The first key of a name counts, also after the merge.
  EXPECT_EQ(ini.ReadString(u"CN", u"完成", kAbsent), u"");
}

TEST(MemIniUtf16, DecodesUtf16WithOrWithoutByteOrderMark) {
  MemIniUtf16 ini;
  ini.LoadFromBytes(Utf16LeBytes(u"[System]\r\nLanguage=1\r\n", false));
  EXPECT_EQ(ini.ReadString(u"System", u"Language", kAbsent), u"1");
}

TEST(MemIniUtf16, EightBitFileYieldsNothing) {
  MemIniUtf16 ini;
  // Taken as UTF-16, the bytes "[S" would form the single unit 0x535B, so no opening bracket is
  // there to start a section.
  ini.LoadFromBytes("[System]\r\nLanguage=1\r\n");
  EXPECT_EQ(ini.ReadString(u"System", u"Language", kAbsent), kAbsent);
  // An empty store saves as the byte order mark alone.
  EXPECT_EQ(ini.SaveToBytes(), "\xFF\xFE");
}

TEST(MemIniUtf16, SaveWritesSectionsKeysAndBlankLines) {
  MemIniUtf16 ini;
  ini.LoadFromBytes(Utf16LeBytes(u"[CN]\n秤号 = 秤号 \n[EN]\r\n[cn]\r\n完成=完成\r\n", true));
  ini.WriteString(u"cn", u"秤号", u"Scale");  // replaced in place
  ini.WriteString(u"CN", u"中止", u"中止");   // added at the end of the section
  ini.WriteString(u"RUS", u"状态", u"Статус");
  // Sections keep the order and spelling of their first appearance, and a blank line follows each
  // one, even the empty [EN]. The keys of the later [cn] stand under [CN].
  const std::u16string expected =
      u"[CN]\r\n秤号=Scale\r\n完成=完成\r\n中止=中止\r\n\r\n"
      u"[EN]\r\n\r\n"
      u"[RUS]\r\n状态=Статус\r\n\r\n";
  EXPECT_EQ(ini.SaveToBytes(), Utf16LeBytes(expected, true));

  // Loading saved bytes and saving again must change nothing; otherwise blank lines could pile up
  // with each round.
  MemIniUtf16 again;
  again.LoadFromBytes(ini.SaveToBytes());
  EXPECT_EQ(again.SaveToBytes(), ini.SaveToBytes());
}

TEST(MemIniUtf16, FileRoundTripAndMissingFile) {
  TempDir dir;
  MemIniUtf16 ini;
  // A missing file is not an error: the store is simply left empty.
  ini.LoadFromFile(SystemEnv(), dir.Path16() + u"Language.ini");
  EXPECT_EQ(ini.SaveToBytes(), "\xFF\xFE");
  ini.WriteString(u"CN", u"完成", u"完成");
  ASSERT_TRUE(ini.SaveToFile(SystemEnv(), dir.Path16() + u"Language.ini"));
  EXPECT_EQ(dir.Read("Language.ini"), Utf16LeBytes(u"[CN]\r\n完成=完成\r\n\r\n", true));

  MemIniUtf16 loaded;
  // This entry is there to be lost, which shows that loading does not merge.
  loaded.WriteString(u"Old", u"k", u"v");
  loaded.LoadFromFile(SystemEnv(), dir.Path16() + u"Language.ini");  // replaces what was there
  EXPECT_EQ(loaded.ReadString(u"CN", u"完成", kAbsent), u"完成");
  EXPECT_EQ(loaded.ReadString(u"Old", u"k", kAbsent), kAbsent);

  EXPECT_FALSE(ini.SaveToFile(SystemEnv(), dir.Path16() + u"missing-folder/Language.ini"));
}

}  // namespace
}  // namespace veltrax::platform
