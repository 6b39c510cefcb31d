// The shipped examples/Language.ini against the texts the library shows: a
// text without a translation shows in Chinese, and a translation that drops,
// adds or reorders a placeholder shows wrong numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controller/interface_texts.h"
#include "controller/job_start.h"
#include "controller/language.h"
#include "controller/report_worker_state.h"
#include "controller/transfer_dialog.h"
#include "platform/mem_ini_utf16.h"
#include "platform/system_env.h"
#include "platform/utf.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;

const char kShippedLanguageIni[] = VELTRAX_SOURCE_DIR "/examples/Language.ini";

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The placeholders of a format in order: "%d", "%%", or '%' with whatever
// follows it (which the formatter would print as it is).
std::vector<std::u16string> Placeholders(const std::u16string& format) {
  std::vector<std::u16string> found;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') continue;
    found.push_back(format.substr(i, 2));
    ++i;
  }
  return found;
}

TEST(Translations, ShippedFileIsUtf16LeWithByteOrderMark) {
  const std::string bytes = ReadBytes(kShippedLanguageIni);
  ASSERT_GE(bytes.size(), 2u) << kShippedLanguageIni;
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
}

TEST(Translations, EveryTextHasEnglishAndRussianWithItsPlaceholders) {
  platform::MemIniUtf16 ini;
  ini.LoadFromBytes(ReadBytes(kShippedLanguageIni));
  for (const char16_t* source : texts::kAll) {
    const std::u16string key = source;
    for (const std::u16string section : {u"EN", u"RUS"}) {
      SCOPED_TRACE(U8(section + u" " + key));
      const std::u16string value = ini.ReadString(section, key, u"");
      if (value.empty()) {
        ADD_FAILURE() << "no translation";
        continue;
      }
      EXPECT_NE(value, key);
      EXPECT_EQ(Placeholders(value), Placeholders(key)) << U8(value);
    }
  }
}

TEST(Translations, TranslateShowsTheShippedEntries) {
  platform::MemIniUtf16 ini;
  ini.LoadFromBytes(ReadBytes(kShippedLanguageIni));
  const struct {
    int32_t index;
    std::u16string section;
  } languages[] = {{kLanguageEnglish, u"EN"}, {kLanguageRussian, u"RUS"}};
  for (const auto& language : languages) {
    HostFolder folder;
    folder.SetLanguage(language.index);
    folder.Dir().Write("Language.ini", ReadBytes(kShippedLanguageIni));
    Language loaded;
    loaded.Load(platform::SystemEnv(), folder.Path16());
    ASSERT_EQ(loaded.Index(), language.index);
    for (const char16_t* source : texts::kAll) {
      SCOPED_TRACE(U8(language.section + u" " + source));
      const std::u16string shown = loaded.Translate(source);
      EXPECT_EQ(shown, ini.ReadString(language.section, source, u"<absent>"));
      EXPECT_NE(shown, std::u16string(source));
    }
  }
}

// The keys of one section of a UTF-16LE INI file, in file order.
std::set<std::u16string> SectionKeys(const std::string& bytes, const std::u16string& section) {
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  std::set<std::u16string> keys;
  bool inside = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == u'[') {
      inside = line == u"[" + section + u"]";
    } else if (inside) {
      keys.insert(line.substr(0, line.find(u'=')));
    }
  }
  return keys;
}

// In the Chinese setting Language.ini learns every text it is asked for, so
// after dialogs that show every text the code has, the learned keys are
// exactly what the code shows: the list must hold them all and nothing else.
TEST(Translations, ListIsExactlyWhatTheDialogShows) {
  // Scale 1's address is no IPv4 address, scale 2's port is out of range,
  // scale 3 refuses the connection, scale 9 has no address.
  HostFolder folder(
      "[1]\nIP=scale-one\n[2]\nIP=127.0.0.1\nPORT=65535\n[3]\nIP=127.0.0.1\nPORT=1\n");
  folder.SetLanguage(kLanguageChinese);

  {
    // Every report text of every worker kind, on the relay server's row.
    std::unique_ptr<testing::CallJob> call = folder.MakeCall();
    call->SetUpWanRow();
    for (ReportKind kind :
         {ReportKind::Send, ReportKind::SendOrDelete, ReportKind::Receive, ReportKind::Delete}) {
      for (int32_t state = -1; state <= 12; ++state) {
        for (int32_t data_type : {1207, 1999}) {
          EXPECT_EQ(call->job.reporter->Report(kind, static_cast<WorkerState>(state), 500, 1, 0, 3,
                                               data_type),
                    1);
        }
      }
    }
  }
  {
    // A whole delete job: the dialog's frame, the rows' texts and the end.
    std::unique_ptr<testing::CallJob> call = folder.MakeCall();
    ASSERT_EQ(StartDelete(call->job, *call->dialog, "1,2,3,9", 1204, 0, 0), 0);
    EXPECT_EQ(call->dialog->ShowModal(), platform::ModalResult::Cancel);
  }

  const std::set<std::u16string> learned = SectionKeys(folder.Dir().Read("Language.ini"), u"CN");
  const std::set<std::u16string> listed(std::begin(texts::kAll), std::end(texts::kAll));
  EXPECT_EQ(listed.size(), std::size(texts::kAll)) << "a text is listed twice";
  for (const std::u16string& text : learned) {
    EXPECT_TRUE(listed.count(text)) << "shown but not listed: " << U8(text);
  }
  for (const std::u16string& text : listed) {
    EXPECT_TRUE(learned.count(text)) << "listed but never shown: " << U8(text);
  }
}

}  // namespace
}  // namespace veltrax
