/*
 * Both readers build the path and open config.ini anew on each call, keeping nothing between
 * calls, and fall back to a default when a value does not parse.
 */
#include "settings/config_ini.h"

#include "platform/mem_ini_utf16.h"
#include "platform/profile_ini.h"
#include "settings/ini_values.h"

namespace veltrax::settings {
namespace {

constexpr int32_t kChinese = 0;
constexpr int32_t kLastLanguage = 2;

}  // namespace

// Joined as it stands, so app_path must already end with a separator.
std::u16string ConfigPath(const std::u16string& app_path) { return app_path + u"config.ini"; }

bool ReadSellByDateMode(platform::Env& env, const std::u16string& app_path) {
  const std::u16string path = ConfigPath(app_path);
  if (!env.FileExists(path)) return true;
  const platform::ProfileIni config(env, path);
  return ParseBool(config.ReadString(u"System", u"ThirdSoftSellByDateMode", u"")).value_or(true);
}

int32_t ReadLanguageIndex(platform::Env& env, const std::u16string& app_path) {
  // The host stores config.ini as UTF-16LE; an 8-bit file decodes to nothing
  // and so gives Chinese.
  platform::MemIniUtf16 config;
  config.LoadFromFile(env, ConfigPath(app_path));
  const int32_t index =
      ParseInt32(config.ReadString(u"System", u"Language", u"")).value_or(kChinese);
  // A number such as 3 or -1 parses, so value_or lets it through and this check turns it into 0.
  return index >= kChinese && index <= kLastLanguage ? index : kChinese;
}

}  // namespace veltrax::settings
