// Conversion between 8-bit text and UTF-16 on POSIX, for the system's Env
// (posix_env.cpp), the system calls beneath it (file paths) and the test
// Env that fixes the code page; everything else converts through an Env.
// The system code page is the code set of the process's locale, read
// without touching the global locale; iconv converts, each converter opened
// once. Nothing outside platform/ includes this.
#pragma once

#include <string>
#include <string_view>

namespace veltrax::platform {

// Bytes that do not convert become U+FFFD (8-bit to UTF-16) or '?' (back).
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view text);

// The name of the system's code page (e.g. "GBK", "UTF-8").
std::string CodePageName();

// The same conversions in a code page named as iconv names it
// ("GBK"), for an Env that converts as a machine of that code page would;
// an empty name is the system's. A name iconv does not know keeps ASCII
// and marks the rest, as an unknown system code set does.
std::u16string AnsiToUtf16In(const std::string& code_page, std::string_view ansi);
std::string Utf16ToAnsiIn(const std::string& code_page, std::u16string_view text);
// True when iconv converts the named code page both ways.
bool CodePageOpens(const std::string& code_page);

}  // namespace veltrax::platform
