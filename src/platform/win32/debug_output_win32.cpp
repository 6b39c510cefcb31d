// Debug lines go to the system's debug output as UTF-16.
#include <windows.h>

#include "platform/system/debug_output.h"
#include "platform/utf.h"

namespace veltrax::platform {

void WriteDebugLine(const std::string& text) {
  const std::u16string line = Utf8ToUtf16("veltrax: " + text + "\r\n");
  OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
}

}  // namespace veltrax::platform
