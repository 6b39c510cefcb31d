// The system's message box with an OK button, owned by no window.
#include <windows.h>

#include "platform/system/message_box_system.h"

namespace veltrax::platform {

void ShowSystemMessageBox(const std::u16string& caption, const std::u16string& text) {
  MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(text.c_str()),
              reinterpret_cast<LPCWSTR>(caption.c_str()), MB_OK);
}

}  // namespace veltrax::platform
