/*
 * Turns a Win32 error code into UTF-8 text, trimming the system's message and falling back to the
 * number when nothing is left.
 */
#include "platform/win32/system_error_text.h"

#include "platform/utf.h"

namespace veltrax::platform {

std::string SystemErrorText(DWORD code) {
  wchar_t buffer[512] = {};
  // Inserts are ignored because no arguments are passed for placeholders such as %1.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     buffer, sizeof buffer / sizeof buffer[0], nullptr);
  std::u16string text(reinterpret_cast<const char16_t*>(buffer), n);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) return "system error " + std::to_string(code);
  return Utf16ToUtf8(text);
}

}  // namespace veltrax::platform
