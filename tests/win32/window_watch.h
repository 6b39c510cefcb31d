// Finding and pressing the windows of this process from a second thread, the
// way an operator would: by a top-level window's title, by a child's class
// and caption.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wine_host {

std::u16string TextOf(HWND window);

// This process's top-level windows; visible_only drops the hidden ones.
std::vector<HWND> OwnTopWindows(bool visible_only);

// The first visible top-level window of this process with this title, or null.
HWND FindOwnWindow(const std::u16string& title);

// The first child of parent whose class name (letter case ignored) and text
// match; an empty text matches any.
HWND FindChild(HWND parent, const std::u16string& class_name, const std::u16string& text);

// The texts of parent's children of this class, in window order.
std::vector<std::u16string> ChildTexts(HWND parent, const std::u16string& class_name);

// Waits up to timeout_ms for find() to give a window; polls every 20 ms.
template <typename Find>
HWND WaitFor(Find find, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND found = find()) return found;
    if (GetTickCount() - start > timeout_ms) return nullptr;
    Sleep(20);
  }
}

// Presses a button as a click would; posted, so the presser never waits on
// the dialog's thread.
void Press(HWND button);

}  // namespace wine_host
