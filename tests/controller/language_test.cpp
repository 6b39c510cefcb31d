/*
 * Checks how Language takes its choice from config.ini, looks texts up in Language.ini and, in
 * Chinese, writes unknown texts back to that file. Files are put in place first, then Load reads
 * the folder, then Translate, Index or Font is asked. The learning tests read Language.ini back in
 * two ways: as decoded text, to count how often a key stands in it, and through MemIniUtf16, to
 * see the value a reader gets.
 */
#include "controller/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/mem_ini_utf16.h"
#include "platform/system_env.h"
#include "platform/utf.h"
#include "support/temp_dir.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::TempDir;
using testing::Utf16LeBytes;

// The decoded text of a UTF-16LE file that starts with a byte-order mark.
std::u16string DecodeWithBom(const std::string& bytes) {
  // A failed EXPECT does not leave the function, so the size is tested again below before the
  // first two bytes are read.
  EXPECT_GE(bytes.size(), 2u);
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
    ADD_FAILURE() << "no UTF-16LE byte-order mark";
    return {};
  }
  std::u16string text;
  // Starts behind the two mark bytes and takes whole pairs: of 5 bytes, 2 and 3 make one character
  // and the odd byte 4 is left out.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // Low byte first. The casts keep a byte of 0x80 or more from being sign-extended: 0x2D, 0x4E
    // gives 0x4E2D.
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return text;
}

// The search resumes one character after each hit, so overlapping matches count too.
size_t CountOf(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

const char16_t kLanguageIni[] =
    u"[CN]\r\n忽略=  跳过  \r\n超时=   \r\n"
    u"[EN]\r\n连接中...=Connecting...\r\n密码错误=\r\n"
    u"[RUS]\r\n连接中...=Соединение...\r\n";

struct TranslateCase {
  const char* name;
  int language;  // config.ini Language; -1: no config.ini
  std::u16string source;
  std::u16string expected;
};

// An empty value means different things by language: under EN it is shown as empty, under CN a
// blank value counts as missing and gives the source.
TEST(Language, TranslateLooksUpTheChosenLanguage) {
  const TranslateCase cases[] = {
      {"EN entry", 1, u"连接中...", u"Connecting..."},
      {"EN missing entry shows Chinese", 1, u"超时", u"超时"},
      {"EN empty value shows empty", 1, u"密码错误", u""},
      {"RUS entry", 2, u"连接中...", u"Соединение..."},
      {"RUS missing entry", 2, u"密码错误", u"密码错误"},
      {"CN value trimmed", 0, u"忽略", u"跳过"},
      {"CN blank-only value gives the source", 0, u"超时", u"超时"},
      {"CN missing entry gives the source", 0, u"连接中...", u"连接中..."},
      {"no config.ini is Chinese", -1, u"忽略", u"跳过"},
      {"Language=5 is Chinese", 5, u"忽略", u"跳过"},
      {"empty source", 1, u"", u""},
  };
  for (const TranslateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Folder and Language are new for each case, because a Chinese lookup of an unknown text
    // changes Language.ini and so what a later case would find.
    HostFolder folder;
    if (c.language >= 0) folder.SetLanguage(c.language);
    folder.WriteLanguageIni(kLanguageIni);
    Language language;
    language.Load(platform::SystemEnv(), folder.Path16());
    EXPECT_EQ(platform::Utf16ToUtf8(language.Translate(c.source)),
              platform::Utf16ToUtf8(c.expected));
  }
}

// The file is written as plain 8-bit text, and its Language=1 is not taken, unlike the same value
// set through SetLanguage.
TEST(Language, An8BitConfigIniGivesChinese) {
  HostFolder folder;
  folder.Dir().Write("config.ini", "[System]\r\nLanguage=1\r\n");
  Language language;
  language.Load(platform::SystemEnv(), folder.Path16());
  EXPECT_EQ(language.Index(), kLanguageChinese);
}

// Language 3 is the fallback case: it gets the same face and charset as 0.
TEST(Language, FontFollowsTheLanguage) {
  struct FontCase {
    int language;
    std::u16string face;
    int charset;
  };
  const FontCase cases[] = {
      {0, u"宋体", 134}, {1, u"Arial", 1}, {2, u"Segoe UI", 204}, {3, u"宋体", 134}};
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.language);
    HostFolder folder;
    folder.SetLanguage(c.language);
    Language language;
    language.Load(platform::SystemEnv(), folder.Path16());
    const platform::ViewFont font = language.Font();
    EXPECT_EQ(platform::Utf16ToUtf8(font.face), platform::Utf16ToUtf8(c.face));
    EXPECT_EQ(font.charset, c.charset);
  }
}

TEST(Language, ChineseLearnsUnknownTextsIntoAUtf16FileWithBom) {
  HostFolder folder;
  folder.WriteLanguageIni(kLanguageIni);
  Language language;
  language.Load(platform::SystemEnv(), folder.Path16());

  EXPECT_EQ(language.Translate(u"下发中,%d%%(已发 %d 条),%ds..."),
            u"下发中,%d%%(已发 %d 条),%ds...");
  EXPECT_EQ(language.Translate(u"超时"), u"超时");  // the blank-only entry is rewritten
  EXPECT_EQ(language.Translate(u"忽略"), u"跳过");  // known: not touched

  // Nothing here asks for a save; the Translate calls alone must have written the file by now.
  const std::u16string file = DecodeWithBom(folder.Dir().Read("Language.ini"));
  platform::MemIniUtf16 saved;
  saved.LoadFromBytes(folder.Dir().Read("Language.ini"));
  // The default "<absent>" tells a missing key from one stored with an empty value.
  EXPECT_EQ(saved.ReadString(u"CN", u"下发中,%d%%(已发 %d 条),%ds...", u"<absent>"),
            u"下发中,%d%%(已发 %d 条),%ds...");
  EXPECT_EQ(saved.ReadString(u"CN", u"超时", u"<absent>"), u"超时");
  EXPECT_EQ(saved.ReadString(u"CN", u"忽略", u"<absent>"), u"跳过");
  // Rewriting the file for a Chinese text must keep the other sections.
  EXPECT_EQ(saved.ReadString(u"EN", u"连接中...", u"<absent>"), u"Connecting...");
  // A count of 2 would mean the learnt line was added beside the blank one instead of replacing
  // it.
  EXPECT_EQ(CountOf(file, u"超时="), 1u);
}

// The folder starts without Language.ini and the lookup misses, which in Chinese would create the
// file.
TEST(Language, OtherLanguagesNeverWriteTheFile) {
  HostFolder folder;
  folder.SetLanguage(1);
  Language language;
  language.Load(platform::SystemEnv(), folder.Path16());
  EXPECT_EQ(language.Translate(u"超时"), u"超时");
  EXPECT_FALSE(folder.Dir().Exists("Language.ini"));
}

// With no folder there is no config.ini either, so the language is Chinese, the one that tries to
// save. The second call checks that a failed save does not spoil later lookups.
TEST(Language, AFailedSaveStillShowsTheText) {
  TempDir dir;
  Language language;
  language.Load(platform::SystemEnv(), dir.Path16() + u"missing-folder/");
  EXPECT_EQ(language.Translate(u"超时"), u"超时");
  EXPECT_EQ(language.Translate(u"超时"), u"超时");
}

TEST(Language, ManyThreadsTranslateAndLearnAtOnce) {
  HostFolder folder;
  Language language;
  language.Load(platform::SystemEnv(), folder.Path16());

  constexpr int kThreads = 8;
  constexpr int kTexts = 40;
  auto text_of = [](int i) { return u"文本" + platform::Utf8ToUtf16(std::to_string(i)) + u"..."; };
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Every thread meets every text, starting at a different one.
      for (int k = 0; k < kTexts; ++k) {
        // Thread 0 starts at text 0 and thread 7 at text 35, wrapping to 0 at k = 5, so threads
        // meet texts both new and already learnt by others.
        const std::u16string source = text_of((k + t * 5) % kTexts);
        // Each thread counts in its own element of wrong, which needs no lock; the totals are read
        // only after the joins.
        if (language.Translate(source) != source) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(wrong.begin(), wrong.end(), 0), kThreads);

  const std::u16string file = DecodeWithBom(folder.Dir().Read("Language.ini"));
  platform::MemIniUtf16 saved;
  saved.LoadFromBytes(folder.Dir().Read("Language.ini"));
  for (int i = 0; i < kTexts; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(saved.ReadString(u"CN", text_of(i), u"<absent>"), text_of(i));
    // The line break before and the equals sign after pin the match to a whole key at the start of
    // a line.
    EXPECT_EQ(CountOf(file, u"\r\n" + text_of(i) + u"="), 1u);
  }
  EXPECT_EQ(CountOf(file, u"[CN]"), 1u);
}

}  // namespace
}  // namespace veltrax
