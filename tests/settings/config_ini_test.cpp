/*
 * Checks the two readers of config.ini, for the sell-by-date mode and for the language index, on
 * the same bytes. Each row writes its file, or none, into a fresh folder and asks both readers,
 * because they do not accept the same encodings: the mode is also found in 8-bit text.
 */
#include "settings/config_ini.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/system_env.h"
#include "support/temp_dir.h"

namespace veltrax::settings {
namespace {

using testing::TempDir;
using testing::Utf16LeBytes;

// config.ini's bytes; nullopt: there is no config.ini.
struct ConfigCase {
  const char* name;
  // An empty string still writes a file, one without content, which is a different case from
  // having no file.
  std::optional<std::string> bytes;
  bool sell_by_date_mode;
  int32_t language;
};

// The mode is false only for the number 0; a missing key or a text leaves it true. Of the
// languages, 1 and 2 are returned as they are, while 5, -1 and EN all give 0.
TEST(ConfigIni, SellByDateModeAndLanguage) {
  const ConfigCase cases[] = {
      {"no file", std::nullopt, true, 0},
      {"empty file", std::string(), true, 0},
      {"utf16 both keys",
       Utf16LeBytes(u"[System]\r\nLanguage=1\r\nThirdSoftSellByDateMode=0\r\n", true), false, 1},
      {"utf16 russian", Utf16LeBytes(u"[system]\r\nlanguage = 2\r\n", true), true, 2},
      {"utf16 without bom", Utf16LeBytes(u"[System]\r\nLanguage=2\r\n", false), true, 2},
      {"language out of range", Utf16LeBytes(u"[System]\r\nLanguage=5\r\n", true), true, 0},
      {"language negative", Utf16LeBytes(u"[System]\r\nLanguage=-1\r\n", true), true, 0},
      {"language not a number", Utf16LeBytes(u"[System]\r\nLanguage=EN\r\n", true), true, 0},
      {"language in another section", Utf16LeBytes(u"[Other]\r\nLanguage=1\r\n", true), true, 0},
      // An 8-bit config.ini is read by the profile reader but yields no
      // Language key to the UTF-16 reader.
      {"8-bit file", std::string("[System]\r\nLanguage=1\r\nThirdSoftSellByDateMode=0\r\n"), false,
       0},
      {"mode not a number", std::string("[System]\nThirdSoftSellByDateMode=off\n"), true, 0},
      {"mode non-zero", std::string("[System]\nThirdSoftSellByDateMode=2\n"), true, 0},
      {"mode key absent", std::string("[System]\nOther=0\n"), true, 0},
  };
  for (const ConfigCase& c : cases) {
    TempDir dir;
    if (c.bytes) dir.Write("config.ini", *c.bytes);
    EXPECT_EQ(ReadSellByDateMode(platform::SystemEnv(), dir.Path16()), c.sell_by_date_mode)
        << c.name;
    EXPECT_EQ(ReadLanguageIndex(platform::SystemEnv(), dir.Path16()), c.language) << c.name;
  }
}

}  // namespace
}  // namespace veltrax::settings
