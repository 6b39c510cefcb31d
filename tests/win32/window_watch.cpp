/*
 * Gathers window handles through enumeration callbacks, each filling a search struct passed as
 * LPARAM, then compares texts in the order gathered. Nothing is kept between calls, so a caller
 * waiting for a window must ask again. A handle is a snapshot: its window may be gone before its
 * text is read.
 */
#include "window_watch.h"

namespace wine_host {
namespace {

// Works because wchar_t is 16 bits on Windows; the pointer is valid only while text lives
// unchanged.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

struct TopSearch {
  bool visible_only;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<TopSearch*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId() && (!search->visible_only || IsWindowVisible(window))) {
    search->found.push_back(window);
  }
  return TRUE;
}

struct ChildSearch {
  std::u16string class_name;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<ChildSearch*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpiW(name, Wide(search->class_name)) == 0) search->found.push_back(window);
  return TRUE;
}

}  // namespace

std::u16string TextOf(HWND window) {
  wchar_t text[1024] = {};
  // For this process's windows this sends WM_GETTEXT, so it waits on the thread owning the window;
  // text past 1023 characters is cut.
  const int n = GetWindowTextW(window, text, 1024);
  return std::u16string(reinterpret_cast<const char16_t*>(text),
                        n > 0 ? static_cast<size_t>(n) : 0);
}

std::vector<HWND> OwnTopWindows(bool visible_only) {
  TopSearch search{visible_only, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindOwnWindow(const std::u16string& title) {
  for (HWND window : OwnTopWindows(true)) {
    if (TextOf(window) == title) return window;
  }
  return nullptr;
}

HWND FindChild(HWND parent, const std::u16string& class_name, const std::u16string& text) {
  ChildSearch search{class_name, {}};
  // Nested children are enumerated too, not just direct ones.
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
  for (HWND child : search.found) {
    if (text.empty() || TextOf(child) == text) return child;
  }
  return nullptr;
}

std::vector<std::u16string> ChildTexts(HWND parent, const std::u16string& class_name) {
  ChildSearch search{class_name, {}};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&search));
  std::vector<std::u16string> texts;
  for (HWND child : search.found) texts.push_back(TextOf(child));
  return texts;
}

// The post's result is dropped, so callers confirm a press by watching the window change.
void Press(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

}  // namespace wine_host
