// A message box with an OK button. POSIX: one line on standard error,
// caption then text, and no wait; Windows: MessageBox.
#pragma once

#include <functional>
#include <string>

namespace veltrax::platform {

void ShowMessageBox(const std::u16string& caption, const std::u16string& text);

// Tests see every box instead of the platform's; an empty hook restores it.
using MessageBoxHook =
    std::function<void(const std::u16string& caption, const std::u16string& text)>;
void SetMessageBoxHookForTests(MessageBoxHook hook);

}  // namespace veltrax::platform
