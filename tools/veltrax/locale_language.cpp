/*
 * Maps the user's locale to a language index and tells whether config.ini already names a
 * language.
 */
#include "veltrax/locale_language.h"

#include "controller/language.h"
#include "platform/mem_ini_utf16.h"
#include "platform/system_env.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {

int LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* name : {lc_all, lc_messages, lang}) {
    if (name == nullptr || *name == '\0') continue;
    const std::string locale = name;
    if (locale.compare(0, 2, "zh") == 0) return kLanguageChinese;
    if (locale.compare(0, 2, "ru") == 0) return kLanguageRussian;
    // The first non-empty variable decides, even for a language not known here: LC_ALL=de_DE with
    // LANG=ru_RU gives English.
    return kLanguageEnglish;
  }
  return kLanguageEnglish;
}

bool ConfigNamesLanguage(const std::string& app_dir) {
  platform::MemIniUtf16 config;
  config.LoadFromFile(platform::SystemEnv(),
                      platform::SystemEnv().AnsiToUtf16(WithSeparator(app_dir)) + u"config.ini");
  // An absent key and an empty one both count as no language.
  return !config.ReadString(u"System", u"Language", u"").empty();
}

}  // namespace veltrax::tool
