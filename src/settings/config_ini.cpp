#include "settings/config_ini.h"

#include "platform/mem_ini_utf16.h"
#include "platform/profile_ini.h"
#include "settings/ini_values.h"

namespace veltrax::settings {
namespace {

// The host stores config.ini as UTF-16LE; an 8-bit file decodes to nothing.
std::u16string LanguageText(platform::Env& env, const std::u16string& app_path) {
  platform::MemIniUtf16 config;
  config.LoadFromFile(env, ConfigPath(app_path));
  return config.ReadString(u"System", u"Language", u"");
}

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
  // An 8-bit file, and any value that is no language, gives Chinese.
  const int32_t index = ParseInt32(LanguageText(env, app_path)).value_or(kLanguageChinese);
  return index >= kLanguageChinese && index <= kLanguageRussian ? index : kLanguageChinese;
}

bool ConfigNamesLanguage(platform::Env& env, const std::u16string& app_path) {
  return !LanguageText(env, app_path).empty();
}

}  // namespace veltrax::settings
