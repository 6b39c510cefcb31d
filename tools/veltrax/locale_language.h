// The dialog's language when neither --lang nor config.ini names one: the
// user's locale, as other programs on the machine choose theirs.
#pragma once

#include <string>

namespace veltrax::tool {

// The language index (0 Chinese, 1 English, 2 Russian) of the first locale
// variable that is set and not empty, in POSIX order: LC_ALL, LC_MESSAGES,
// LANG. "zh..." gives Chinese, "ru..." Russian, anything else (C, POSIX,
// en_US.UTF-8, none set) English. Arguments may be nullptr.
int LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang);

// Whether config.ini of the folder names a language ([System] Language).
bool ConfigNamesLanguage(const std::string& app_dir);

}  // namespace veltrax::tool
