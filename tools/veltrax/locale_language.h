// The dialog's language when neither --lang nor config.ini names one: the
// user's locale, as other programs on the machine choose theirs.
#pragma once

namespace veltrax::tool {

// The language index (settings::kLanguageChinese, kLanguageEnglish,
// kLanguageRussian) of the first locale variable that is set and not empty,
// in POSIX order: LC_ALL, LC_MESSAGES, LANG. "zh..." gives Chinese, "ru..."
// Russian, anything else (C, POSIX, en_US.UTF-8, none set) English.
// Arguments may be nullptr.
int LanguageOfLocale(const char* lc_all, const char* lc_messages, const char* lang);

}  // namespace veltrax::tool
