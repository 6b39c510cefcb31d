// The host's settings files are never left half-written: the command-line
// host runs clock jobs that rewrite ScaleAddress.ini (the job log, each
// scale's result) and Language.ini (texts learned in the Chinese setting),
// and is killed with SIGKILL at random moments. After every kill each file
// is a whole file: every key it had is still there, and every key the job
// writes is either absent or complete.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mem_ini_utf16.h"
#include "platform/profile_ini_text.h"
#include "platform/system_env.h"
#include "scale_sim/support/child_process.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

using testing::ChildProcess;
using testing::TempDir;

constexpr int kKills = 40;
constexpr int kLatestKillMs = 900;
constexpr int kGenerousMs = 30000;

// Three scales on a loopback port nobody listens on: each fails at once, so
// a job is its rewrites and little else.
const char kAddressBook[] =
    "; the shop's scales\r\n"
    "[System]\r\nPluName2Flag=1\r\n\r\n"
    "[1]\r\nIP=127.0.0.1\r\nPORT=1\r\n\r\n"
    "[2]\r\nIP=127.0.0.1\r\nPORT=1\r\n\r\n"
    "[3]\r\nIP=127.0.0.1\r\nPORT=1\r\n";

std::string LanguageFile() {
  platform::MemIniUtf16 ini;
  ini.WriteString(u"EN", u"中止", u"Stop");
  return ini.SaveToBytes();
}

std::u16string Value(const std::string& file, const std::u16string& section,
                     const std::u16string& key, bool* found) {
  std::u16string value;
  *found = platform::profile_text::FindValue(platform::SystemEnv(), file, section, key, value);
  return value;
}

// Every key the job writes is absent, as before the job, or as a whole job
// leaves it (finished).
void ExpectWholeAddressBook(const std::string& file, const std::string& finished, int kill) {
  SCOPED_TRACE("kill " + std::to_string(kill));
  ASSERT_GE(file.size(), sizeof kAddressBook - 1);
  EXPECT_EQ(file.back(), '\n');
  bool found = false;
  EXPECT_EQ(Value(file, u"System", u"PluName2Flag", &found), u"1");
  for (const char16_t* n : {u"1", u"2", u"3"}) {
    EXPECT_EQ(Value(file, n, u"IP", &found), u"127.0.0.1") << "scale " << n[0];
    EXPECT_EQ(Value(file, n, u"PORT", &found), u"1");
  }
  std::vector<std::pair<std::u16string, std::u16string>> written = {
      {u"TransLog", u"DataType"}, {u"TransLog", u"ScaleNoList"}, {u"TransLog", u"LANMode"}};
  for (const char16_t* n : {u"1", u"2", u"3"}) written.push_back({n, u"RESULT"});
  for (const auto& key : written) {
    bool whole = false;
    const std::u16string expected = Value(finished, key.first, key.second, &whole);
    ASSERT_TRUE(whole) << "a finished job writes every one of these keys";
    const std::u16string value = Value(file, key.first, key.second, &found);
    if (found) {
      EXPECT_EQ(value, expected);
    }
  }
}

void ExpectWholeLanguageFile(const std::string& file, int kill) {
  SCOPED_TRACE("kill " + std::to_string(kill));
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
  // Saving ends every section with a blank line: CR LF CR LF.
  EXPECT_EQ(file.substr(file.size() - 8), std::string("\r\0\n\0\r\0\n\0", 8));
  platform::MemIniUtf16 ini;
  ini.LoadFromBytes(file);
  EXPECT_EQ(ini.ReadString(u"EN", u"中止", u""), u"Stop");
  // A text learned in the Chinese setting is its own translation.
  const std::u16string title = ini.ReadString(u"CN", u"数据传输...", u"");
  if (!title.empty()) {
    EXPECT_EQ(title, u"数据传输...");
  }
}

std::vector<std::string> Args(const TempDir& dir) {
  return {"clock", "--scales", "1,2,3", "--hidden", "--app-dir", dir.Path()};
}

TEST(KilledHost, SettingsFilesAreOldOrNewWholeFiles) {
  TempDir dir;
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> moment(0, kLatestKillMs);
  const std::string language = LanguageFile();
  // One job that runs to its end gives the new values.
  dir.Write("ScaleAddress.ini", kAddressBook);
  dir.Write("Language.ini", language);
  // The Chinese setting, in which texts are learned, whatever the locale.
  dir.Write("config.ini", testing::Utf16LeBytes(u"[System]\r\nLanguage=0\r\n", true));
  {
    ChildProcess host;
    ASSERT_TRUE(host.Start(VELTRAX_CLI_PROGRAM, Args(dir)));
    host.ReadRest(kGenerousMs);
    ASSERT_NE(host.Wait(kGenerousMs), -2);
  }
  const std::string finished = dir.Read("ScaleAddress.ini");
  int changed_address_book = 0;
  int changed_language = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    dir.Write("ScaleAddress.ini", kAddressBook);
    dir.Write("Language.ini", language);
    {
      ChildProcess host;
      ASSERT_TRUE(host.Start(VELTRAX_CLI_PROGRAM, Args(dir)));
      std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
      // Leaving the scope kills the host with SIGKILL and reaps it.
    }
    const std::string address_book = dir.Read("ScaleAddress.ini");
    const std::string learned = dir.Read("Language.ini");
    ExpectWholeAddressBook(address_book, finished, kill);
    ExpectWholeLanguageFile(learned, kill);
    changed_address_book += address_book != kAddressBook;
    changed_language += learned != language;
  }
  // The kills fell both before and after rewrites.
  EXPECT_GT(changed_address_book, 0);
  EXPECT_GT(changed_language, 0);
}

}  // namespace
}  // namespace veltrax
