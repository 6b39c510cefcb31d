#include <gtest/gtest.h>

#include "platform/profile_ini.h"
#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "platform/utf.h"
#include "support/temp_dir.h"

namespace veltrax::platform {
namespace {

using veltrax::testing::TempDir;
using veltrax::testing::Utf16LeBytes;

constexpr char16_t kAbsent[] = u"<absent>";

struct ReadCase {
  const char16_t* section;
  const char16_t* key;
  std::u16string expected;
};

// An 8-bit host file with the oddities the profile conventions speak of.
const char kHostFile[] =
    "orphan=before any section\r\n"
    "; a comment\r\n"
    "[Scale]\r\n"
    "  LANMode = 0  \r\n"
    "Pwd=\"  sec ret \"\r\n"
    "Quote='x'\r\n"
    "Half=\"abc\r\n"
    "Mixed=\"abc'\r\n"
    "Single=\"\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Hidden=1\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Url=a=b=c\r\n"
    "\r\n"
    "[scale]\r\n"
    "LANMode=9\r\n"
    "Other=in the second section\r\n"
    "[Tricky]junk\r\n"
    "A=[b]\r\n"
    "[Unclosed\r\n"
    "B=2";

TEST(ProfileIniRead, EightBitFileTable) {
  TempDir dir;
  dir.Write("host.ini", kHostFile);
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"host.ini");
  const ReadCase cases[] = {
      {u"Scale", u"LANMode", u"0"},       // blanks around key and value
      {u"SCALE", u"lanmode", u"0"},       // names without letter case
      {u"Scale", u"Pwd", u"  sec ret "},  // quotes removed, inner blanks kept
      {u"Scale", u"Quote", u"x"},        {u"Scale", u"Half", u"\"abc"},  // unmatched quote stays
      {u"Scale", u"Mixed", u"\"abc'"},   {u"Scale", u"Single", u"\""},   // one quote is no pair
      {u"Scale", u"Empty", u""},       // present but empty: not the fallback
      {u"Scale", u"NoEquals", u""},    // a key with no value
      {u"Scale", u"Hidden", kAbsent},  // a comment never matches
      {u"Scale", u";Hidden", kAbsent},   {u"Scale", u"Dup", u"first"},  // the first key wins
      {u"Scale", u"Url", u"a=b=c"},                                     // split at the first '='
      {u"Scale", u"Other", kAbsent},   // only the first [Scale] is searched
      {u"", u"orphan", kAbsent},       // lines before any section
      {u"Tricky", u"A", u"[b]"},       // name ends at the last ']'
      {u"Tricky", u"[Unclosed", u""},  // no ']': a key line
      {u"Tricky", u"B", u"2"},         // last line without a line end
      {u"Missing", u"LANMode", kAbsent},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, kAbsent), c.expected)
        << "[" << Utf16ToUtf8(c.section) << "] " << Utf16ToUtf8(c.key);
  }
}

TEST(ProfileIniRead, MissingFileGivesTheFallback) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"none.ini");
  EXPECT_EQ(ini.ReadString(u"Scale", u"LANMode", u"1"), u"1");
  EXPECT_FALSE(dir.Exists("none.ini"));
}

TEST(ProfileIniRead, Utf16FileWithByteOrderMark) {
  TempDir dir;
  dir.Write("wide.ini",
            Utf16LeBytes(u"[秤]\r\n名称 = 宋体\r\n[Scale]\nLANMode=0\rPwd='口令'\r\n", true));
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"wide.ini");
  EXPECT_EQ(ini.ReadString(u"秤", u"名称", kAbsent), u"宋体");
  EXPECT_EQ(ini.ReadString(u"scale", u"LANMode", kAbsent), u"0");  // LF and CR line ends
  EXPECT_EQ(ini.ReadString(u"Scale", u"Pwd", kAbsent), u"口令");
  EXPECT_EQ(ini.ReadString(u"\uFEFF秤", u"名称", kAbsent),
            kAbsent);  // the mark is no part of the text
}

TEST(ProfileIniRead, GbkFileDecodesNamesAndValues) {
  platform::testing::CodePageEnv gbk(SystemEnv(), "GBK");
  TempDir dir;
  // "[a\x81\x5D" holds the character 乚, whose second byte is ']': decoded,
  // the line has no ']' and is a key, not a section header.
  dir.Write("gbk.ini",
            "[\xB3\xD3]\r\n\xC3\xFB\xB3\xC6=\xCB\xCE\xCC\xE5\r\n[a\x81\x5D"
            "b=1\r\n");
  const ProfileIni ini(gbk, dir.Path16() + u"gbk.ini");
  EXPECT_EQ(ini.ReadString(u"秤", u"名称", kAbsent), u"宋体");
  EXPECT_EQ(ini.ReadString(u"秤", u"[a乚b", kAbsent), u"1");
}

TEST(ProfileIniRead, ValueIsCutTo2047Units) {
  TempDir dir;
  dir.Write("long.ini", "[S]\r\nK=" + std::string(3000, 'v') + "\r\n");
  EXPECT_EQ(ProfileIni(SystemEnv(), dir.Path16() + u"long.ini").ReadString(u"S", u"K", u""),
            std::u16string(2047, u'v'));
}

TEST(ProfileIniRead, FileIsReadAgainOnEveryCall) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"live.ini");
  dir.Write("live.ini", "[S]\r\nK=1\r\n");
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"1");
  dir.Write("live.ini", "[S]\r\nK=2\r\n");
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"2");
}

// Read once: later reads look into the first parse, and a write through the
// object makes the next read see the file as it is then.
TEST(ProfileIniRead, ReadOnceKeepsItsParseUntilItWrites) {
  TempDir dir;
  const ProfileIni ini(SystemEnv(), dir.Path16() + u"once.ini", ProfileIni::Reading::Once);
  dir.Write("once.ini", "[S]\r\nK=1\r\n[s]\r\nL=2\r\n");
  EXPECT_EQ(ini.ReadString(u"s", u"k", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"S", u"L", kAbsent), kAbsent);  // only the first [S] counts
  dir.Write("once.ini", "[S]\r\nK=2\r\n");
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"1");
  ASSERT_TRUE(ini.WriteString(u"T", u"M", u"3"));
  EXPECT_EQ(ini.ReadString(u"S", u"K", u""), u"2");
  EXPECT_EQ(ini.ReadString(u"T", u"M", u""), u"3");
  // A file that is not there reads as empty, and so does it once written.
  const ProfileIni absent(SystemEnv(), dir.Path16() + u"absent.ini", ProfileIni::Reading::Once);
  EXPECT_EQ(absent.ReadString(u"S", u"K", kAbsent), kAbsent);
}

// The eight-bit host file's table, read through one parse, gives what a
// fresh read of each key gives.
TEST(ProfileIniRead, ReadOnceAgreesWithAFreshReadOfEachKey) {
  TempDir dir;
  dir.Write("host.ini", kHostFile);
  const ProfileIni fresh(SystemEnv(), dir.Path16() + u"host.ini");
  const ProfileIni once(SystemEnv(), dir.Path16() + u"host.ini", ProfileIni::Reading::Once);
  for (const char16_t* section : {u"", u"Scale", u"scale", u"Tricky", u"Unclosed", u"none"}) {
    for (const char16_t* key :
         {u"orphan", u"LANMode", u"Pwd", u"Quote", u"Half", u"Mixed", u"Single", u"Empty",
          u"NoEquals", u"Dup", u"Url", u"Other", u"A", u"B", u";Hidden"}) {
      EXPECT_EQ(once.ReadString(section, key, kAbsent), fresh.ReadString(section, key, kAbsent))
          << Utf16ToUtf8(section) << " " << Utf16ToUtf8(key);
    }
  }
}

}  // namespace
}  // namespace veltrax::platform
