// A message box is one line on standard error: hosts on POSIX have no window
// to show it in, and a test run must never wait for a click.
#include <cstdio>

#include "platform/system/message_box_system.h"
#include "platform/utf.h"

namespace veltrax::platform {

void ShowSystemMessageBox(const std::u16string& caption, const std::u16string& text) {
  std::u16string line = caption + u": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      line += u"; ";
    } else {
      line.push_back(text[i]);
    }
  }
  const std::string bytes = Utf16ToUtf8(line) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

}  // namespace veltrax::platform
