// config.ini: the host's interface language and sell-by-date mode (read only),
// read through the Env handed in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace veltrax::settings {

// The values of [System] Language: the interface language.
inline constexpr int32_t kLanguageChinese = 0;
inline constexpr int32_t kLanguageEnglish = 1;
inline constexpr int32_t kLanguageRussian = 2;

// app_path + "config.ini".
std::u16string ConfigPath(const std::u16string& app_path);

// [System] ThirdSoftSellByDateMode read through the profile reader, default 1;
// 1 when config.ini does not exist in app_path.
bool ReadSellByDateMode(platform::Env& env, const std::u16string& app_path);

// [System] Language read with the file decoded as UTF-16LE, default 0; values
// outside 0..2 give 0.
int32_t ReadLanguageIndex(platform::Env& env, const std::u16string& app_path);

// Whether [System] Language holds any value at all, read as
// ReadLanguageIndex reads it: a host that would choose the language itself
// leaves one that config.ini names alone.
bool ConfigNamesLanguage(platform::Env& env, const std::u16string& app_path);

}  // namespace veltrax::settings
