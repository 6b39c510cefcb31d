// The system code page on Windows is the ANSI code page.
#include <windows.h>

#include "platform/codepage.h"

namespace veltrax::platform {

std::u16string AnsiToUtf16(std::string_view ansi) {
  // The Windows call treats a length of 0 as an error, so empty text is answered here.
  if (ansi.empty()) return {};
  const int size = static_cast<int>(ansi.size());
  // The first call only measures; the second fills. With an explicit length no terminating null is
  // counted or written.
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, reinterpret_cast<LPWSTR>(&out[0]), n);
  return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text.data());
  // The null default character leaves it to the system what replaces a character the code page
  // lacks.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, size, &out[0], n, nullptr, nullptr);
  return out;
}

std::string CodePageName() { return "CP" + std::to_string(GetACP()); }

// Does nothing: the conversions above name CP_ACP directly.
void SetCodePageForTests(const std::string&) {}

}  // namespace veltrax::platform
