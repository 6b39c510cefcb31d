#include "veltrax/locale_language.h"

#include <initializer_list>
#include <string>

#include "settings/config_ini.h"

namespace veltrax::tool {

int LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* name : {lc_all, lc_messages, lang}) {
    if (name == nullptr || *name == '\0') continue;
    const std::string locale = name;
    if (locale.compare(0, 2, "zh") == 0) return settings::kLanguageChinese;
    if (locale.compare(0, 2, "ru") == 0) return settings::kLanguageRussian;
    return settings::kLanguageEnglish;
  }
  return settings::kLanguageEnglish;
}

}  // namespace veltrax::tool
