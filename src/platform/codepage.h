// Conversion between 8-bit text in the system code page and UTF-16.
// On POSIX the code page is the code set of the process's locale, read
// without touching the global locale; iconv converts, each converter opened
// once. On Windows it is CP_ACP.
#pragma once

#include <string>
#include <string_view>

namespace veltrax::platform {

// Bytes that do not convert become U+FFFD (8-bit to UTF-16) or '?' (back).
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

// The name of the code page in use (e.g. "GBK", "UTF-8"; "CP936" on Windows).
std::string CodePageName();

// Tests fix the code page (e.g. "GBK"); an empty name restores the system's.
// POSIX only; on Windows the code page is the system's and this does nothing.
void SetCodePageForTests(const std::string& name);

}  // namespace veltrax::platform
