// Checks of the native progress dialog run under Wine: the window's layout,
// the grid's columns and rows, the close refusal, the button, the host's
// windows disabled for the modal run, hidden mode, timers and cells posted
// from other threads. Drives the view directly with scripted handlers.
//
// win32_view_check.exe; exit code 0 when every check held. One "ok" or
// "FAIL" line per check.
#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_view.h"

namespace {

using veltrax::platform::ModalResult;
using veltrax::platform::TimerId;
using veltrax::platform::View;
using veltrax::platform::ViewEvents;
using veltrax::platform::Win32View;

int failures = 0;

// A failed check is printed and counted but does not stop the run, so later checks still report.
// The counter is a plain int because only the main thread calls this; the helper threads in the
// cases below just set flags or post cells.
void Check(bool ok, const std::string& what) {
  std::printf("      %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

void CheckEq(long got, long want, const std::string& what) {
  Check(got == want,
        what + " (got " + std::to_string(got) + ", want " + std::to_string(want) + ")");
}

// Handlers given by each case; a run that none of them ends is ended with
// Cancel after a generous time, and that counts as a failure.
struct Script final : ViewEvents {
  // Borrowed, not owned: NewView fills it in. It must be set before RunModal, because OnShow uses
  // it without a null check.
  View* view = nullptr;
  std::function<void()> show;
  std::function<void(TimerId)> timer;
  std::function<void()> click;
  // The answer OnCloseQuery gives: false refuses the close box, true lets it end the run.
  bool allow_close = false;
  int close_queries = 0;
  int clicks = 0;
  // Tells the time limit's Cancel apart from a real one. CaseCloseAccepted expects Cancel itself,
  // so the result alone could not show that the run hung.
  bool watchdog_fired = false;

  // The 10 s limit is armed before the case's own handler runs, so a handler that does nothing
  // useful still cannot leave RunModal waiting for good.
  void OnShow() override {
    view->StartTimer(TimerId::AutoClose, 10000);
    if (show) show();
  }
  // AutoClose is taken by the time limit and never reaches the case's timer handler; cases have to
  // use the other timer ids.
  void OnTimer(TimerId id) override {
    if (id == TimerId::AutoClose) {
      watchdog_fired = true;
      view->EndModal(ModalResult::Cancel);
      return;
    }
    if (timer) timer(id);
  }
  void OnButtonClick() override {
    ++clicks;
    if (click) click();
  }
  bool OnCloseQuery() override {
    ++close_queries;
    return allow_close;
  }
};

// Looks the window up by class name over the whole desktop, so it is clear which dialog is meant
// only while one view exists. Each case therefore lets its view go before the next case starts.
HWND Dialog() { return FindWindowW(L"TFrmTransfer", nullptr); }

// Returns the first direct child of the class, or null. The dialog must not be null: with a null
// parent the system searches the top-level windows instead.
HWND Control(HWND dialog, const wchar_t* window_class) {
  return FindWindowExW(dialog, nullptr, window_class, nullptr);
}

SIZE SizeOf(HWND window, bool client) {
  RECT r{};
  if (client) {
    GetClientRect(window, &r);
  } else {
    GetWindowRect(window, &r);
  }
  return {r.right - r.left, r.bottom - r.top};
}

// Items count from 0 below the heading, so grid row r is item r - 1. The buffer starts zeroed,
// which makes a cell that cannot be read come back as empty text, and longer text is cut to 255
// characters. The cast holds because wchar_t is 16 bits on Windows.
std::u16string ItemText(HWND grid, int item, int column) {
  wchar_t text[256] = {};
  LVITEMW lv{};
  lv.iSubItem = column;
  lv.pszText = text;
  lv.cchTextMax = 256;
  SendMessageW(grid, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return reinterpret_cast<const char16_t*>(text);
}

std::u16string HeadingText(HWND grid, int column) {
  wchar_t text[256] = {};
  LVCOLUMNW lv{};
  // The list fills in just the members named in the mask; without LVCF_TEXT the buffer would stay
  // empty.
  lv.mask = LVCF_TEXT;
  lv.pszText = text;
  lv.cchTextMax = 256;
  SendMessageW(grid, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lv));
  return reinterpret_cast<const char16_t*>(text);
}

// The view is handed a plain pointer to the script, so the script has to outlive it. The cases
// declare the script first, and locals are destroyed in reverse order. Returns null when no view
// could be made, which each caller checks.
std::shared_ptr<View> NewView(Script& script) {
  std::shared_ptr<View> view = Win32View::Create();
  if (!view) return nullptr;
  script.view = view.get();
  view->SetEvents(&script);
  const int widths[4] = {50, 100, 50, 352};
  view->SetColumnWidths(widths);
  view->SetRowHeight(20);
  view->SetFont({u"宋体", 134});
  return view;
}

void CaseLayout() {
  std::printf("---- layout\n");
  Script script;
  std::shared_ptr<View> view = NewView(script);
  if (!view) return Check(false, "the view was made");
  // The count includes the heading: 4 means row 0 for the headings and rows 1 to 3 as list items.
  // SetCell takes the column first, then the row.
  view->SetRowCount(4);
  view->SetCell(0, 0, u"秤号");
  view->SetCell(0, 1, u"1");
  view->SetCell(3, 0, u"状态");
  view->SetCell(1, 2, u"127.0.0.1");
  view->SetCell(3, 3, u"下发中");
  // Rows 0 to 3 exist, so this one is out of range; the item count of 3 checked below shows that
  // it added no row.
  view->SetCell(3, 4, u"beyond the grid");
  view->SetTitle(u"数据传输...");

  HWND dialog = Dialog();
  Check(dialog != nullptr, "the dialog window exists before the run");
  HWND grid = Control(dialog, WC_LISTVIEWW);
  HWND note = Control(dialog, L"Static");
  HWND button = Control(dialog, L"Button");
  if (!grid || !note || !button) return Check(false, "grid, note and button exist");

  const SIZE client = SizeOf(dialog, true);
  CheckEq(client.cx, 596, "client width");
  CheckEq(client.cy, 458, "client height");
  const SIZE outer = SizeOf(dialog, false);
  RECT r{};
  GetWindowRect(dialog, &r);
  CheckEq(r.left, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2, "centred across");
  CheckEq(r.top, (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2, "centred down");
  const LONG style = GetWindowLongW(dialog, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the whole mask is compared; a plain non-zero test would
  // also pass for a window with just a border.
  Check((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU), "title bar with a close box");
  Check(!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
        "no minimise, maximise or sizing");
  CheckEq(SizeOf(grid, false).cx, 558, "grid width");
  CheckEq(SizeOf(grid, false).cy, 317, "grid height");
  CheckEq(SizeOf(note, false).cx, 558, "note width");
  CheckEq(SizeOf(note, false).cy, 52, "note height");
  CheckEq(SizeOf(button, false).cx, 78, "button width");
  CheckEq(SizeOf(button, false).cy, 39, "button height");
  RECT b{};
  GetWindowRect(button, &b);
  // Turns the screen corners into client coordinates. A centred button has equal margins, so left
  // + right equals the client width: 78 wide in 596 gives 259 + 337 = 596.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&b), 2);
  CheckEq(b.left + b.right, client.cx, "button centred across the client area");

  const int want_widths[4] = {50, 100, 50, 352};
  for (int c = 0; c < 4; ++c) {
    CheckEq(static_cast<long>(SendMessageW(grid, LVM_GETCOLUMNWIDTH, c, 0)), want_widths[c],
            "column " + std::to_string(c) + " width");
  }
  CheckEq(static_cast<long>(SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0)), 3,
          "three rows below the heading");
  // LVM_GETITEMRECT reads the wanted kind of rectangle from the left member before it overwrites
  // the structure, hence LVIR_BOUNDS there.
  RECT item{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(grid, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  CheckEq(item.bottom - item.top, 20, "row height");
  Check(HeadingText(grid, 0) == u"秤号" && HeadingText(grid, 3) == u"状态",
        "row 0 is the heading row");
  Check(ItemText(grid, 1, 1) == u"127.0.0.1" && ItemText(grid, 2, 3) == u"下发中",
        "cells by column and row");
  const LONG list_style = GetWindowLongW(grid, GWL_STYLE);
  // The view type is a small number within the style and not a flag of its own, so it is masked
  // out and compared.
  Check((list_style & LVS_TYPEMASK) == LVS_REPORT, "the grid is a report list");

  // With more rows than fit, the vertical bar shows and the status column
  // gives way, so no horizontal bar appears.
  view->SetRowCount(60);
  const LONG scrolled = GetWindowLongW(grid, GWL_STYLE);
  Check((scrolled & WS_VSCROLL) != 0, "60 rows: a vertical scroll bar");
  Check((scrolled & WS_HSCROLL) == 0, "60 rows: no horizontal scroll bar");
  view->SetRowCount(2);
  CheckEq(static_cast<long>(SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0)), 1, "rows dropped again");
  Check(ItemText(grid, 0, 0) == u"1", "a kept row keeps its cells");
  Check(!IsWindowVisible(dialog), "not on screen before the run");
}

void CaseModalRun() {
  std::printf("---- modal run: close refused, host disabled, button\n");
  HWND host = CreateWindowExW(0, L"Static", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                              100, nullptr, nullptr, nullptr, nullptr);
  Script script;
  std::shared_ptr<View> view = NewView(script);
  if (!view || !host) return Check(false, "the view and a host window were made");
  bool visible_in_run = false, host_disabled_in_run = false, gone_after_refusal = false;
  int ticks = 0;
  // The Poll ticks act as the user, since RunModal keeps this thread until the run ends. Tick 1
  // looks at the windows and asks for a close, tick 2 does nothing and gives the refusal time to
  // take effect, and tick 3 looks again and presses the button.
  script.show = [&] { view->StartTimer(TimerId::Poll, 50); };
  script.timer = [&](TimerId) {
    HWND dialog = Dialog();
    if (++ticks == 1) {
      visible_in_run = IsWindowVisible(dialog);
      host_disabled_in_run = !IsWindowEnabled(host);
      // Posted and not sent, so this handler returns first and the run's own message loop deals
      // with the close.
      PostMessageW(dialog, WM_CLOSE, 0, 0);  // the close box
    } else if (ticks == 3) {
      gone_after_refusal = !IsWindowVisible(dialog);
      PostMessageW(Control(dialog, L"Button"), BM_CLICK, 0, 0);
    }
  };
  script.click = [&] { view->EndModal(ModalResult::Ok); };
  const ModalResult result = view->RunModal();
  Check(!script.watchdog_fired, "the run ended by the button");
  Check(result == ModalResult::Ok, "ended with OK");
  Check(visible_in_run, "the dialog was on screen during the run");
  Check(host_disabled_in_run, "the host's window was disabled during the run");
  Check(IsWindowEnabled(host), "the host's window is enabled again after the run");
  CheckEq(script.close_queries, 1, "the close box asked once");
  // The flag starts as false and would also stay so if tick 3 never came; the single click checked
  // next proves that it did.
  Check(!gone_after_refusal, "a refused close left the dialog on screen");
  CheckEq(script.clicks, 1, "one click");
  Check(!IsWindowVisible(Dialog()), "off screen after the run");
  view.reset();
  DestroyWindow(host);
}

void CaseCloseAccepted() {
  std::printf("---- modal run: close accepted\n");
  Script script;
  std::shared_ptr<View> view = NewView(script);
  if (!view) return Check(false, "the view was made");
  script.allow_close = true;
  // A result asked for before the run does not end the run.
  view->EndModal(ModalResult::Ok);
  script.show = [&] { PostMessageW(Dialog(), WM_CLOSE, 0, 0); };
  const ModalResult result = view->RunModal();
  Check(!script.watchdog_fired && result == ModalResult::Cancel,
        "an accepted close ends the run with Cancel");
}

void CaseHidden() {
  std::printf("---- hidden mode\n");
  Script script;
  std::shared_ptr<View> view = NewView(script);
  if (!view) return Check(false, "the view was made");
  // Taken before the watcher starts, which needs a fixed handle; the window already exists before
  // the run.
  HWND dialog = Dialog();
  std::atomic<bool> stop{false}, ever_visible{false};
  // Watches from a second thread because this one is inside RunModal, looking about once a
  // millisecond. The flags are atomic as both threads use them.
  std::thread watcher([&] {
    while (!stop) {
      if (IsWindowVisible(dialog)) ever_visible = true;
      Sleep(1);
    }
  });
  int polls = 0;
  script.show = [&] { view->StartTimer(TimerId::AutoHide, 1); };
  script.timer = [&](TimerId id) {
    if (id == TimerId::AutoHide) {
      // Timers repeat, as the three polls from one start show, so AutoHide is stopped first or
      // this branch would run again and again.
      view->StopTimer(TimerId::AutoHide);
      view->Hide();
      view->StartTimer(TimerId::Poll, 100);
    } else if (++polls == 3) {
      view->EndModal(ModalResult::Ok);
    }
  };
  const ModalResult result = view->RunModal();
  stop = true;
  watcher.join();
  Check(!script.watchdog_fired && result == ModalResult::Ok, "the hidden run went on until ended");
  CheckEq(polls, 3, "timers ran while hidden");
  Check(!ever_visible, "the dialog was never on screen");
}

void CasePostsAndTimers() {
  std::printf("---- posts from other threads, timers outside the run\n");
  Script script;
  std::shared_ptr<View> view = NewView(script);
  if (!view) return Check(false, "the view was made");
  view->SetRowCount(4);
  std::thread workers[3];
  for (int row = 1; row <= 3; ++row) {
    // The row is copied because the loop variable moves on while the thread runs; the view is
    // captured by reference, which holds because the threads are joined in this function.
    workers[row - 1] = std::thread([&, row] {
      for (int n = 1; n <= 200; ++n) {
        std::string text = "row " + std::to_string(row) + " step " + std::to_string(n);
        view->PostCell(3, row, std::u16string(text.begin(), text.end()));
      }
      view->PostCell(3, 50, u"no such row");
    });
  }
  // Joining handles no window messages, so all the posts are made by now and none has reached the
  // grid yet.
  for (std::thread& t : workers) t.join();
  HWND grid = Control(Dialog(), WC_LISTVIEWW);
  Check(ItemText(grid, 0, 3).empty(), "a post waits for the view's thread");
  // The 603 posts queued one wake for the view; it goes back for the view.
  std::vector<MSG> wakes;
  // Giving WM_APP + 1 as both ends of the range takes out this one message and leaves the rest of
  // the thread's queue alone.
  MSG wake;
  while (PeekMessageW(&wake, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE)) wakes.push_back(wake);
  CheckEq(static_cast<long>(wakes.size()), 1, "posts waiting together wake the view once");
  for (const MSG& m : wakes) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  view->ProcessPendingEvents();
  Check(ItemText(grid, 0, 3) == u"row 1 step 200" && ItemText(grid, 2, 3) == u"row 3 step 200",
        "each row shows its last posted text");
  CheckEq(static_cast<long>(SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0)), 3,
          "a post beyond the grid is dropped");

  // Indexed by the numeric value of TimerId: the checks read slot 0 for Poll and slot 2 for
  // AutoHide, so renumbering the enum would break them.
  int fired[3] = {};
  script.timer = [&](TimerId id) { ++fired[static_cast<int>(id)]; };
  view->StartTimer(TimerId::Poll, 10);
  view->StartTimer(TimerId::AutoHide, 10);
  // Sleeps without handling messages, so both 10 ms timers are long due when AutoHide is stopped.
  // The stop must therefore also cancel a firing that is due but not yet delivered.
  Sleep(100);
  view->StopTimer(TimerId::AutoHide);
  view->ProcessPendingEvents();
  Check(fired[0] >= 1, "a due timer fires in a pass");
  CheckEq(fired[2], 0, "a stopped timer does not fire");
  view->StopTimer(TimerId::Poll);

  // Posts still queued when the view goes are freed with it; pumping the
  // thread's queue afterwards finds nothing of them.
  for (int n = 0; n < 100; ++n) view->PostCell(3, 1, u"late");
  // Nothing was processed since the 100 posts, so they are still waiting here. From now on
  // script.view points to a view that is gone.
  view.reset();
  MSG message;
  int left = 0;
  // With no window and no range given, this takes every message left for the thread and counts
  // those that carry the view's wake number.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_APP + 1) ++left;
    DispatchMessageW(&message);
  }
  CheckEq(left, 0, "no post outlives the view");
}

}  // namespace

int main() {
  CaseLayout();
  CaseModalRun();
  CaseCloseAccepted();
  CaseHidden();
  CasePostsAndTimers();
  std::printf("%s\n", failures == 0 ? "all checks held"
                                    : (std::to_string(failures) + " checks failed").c_str());
  return failures == 0 ? 0 : 1;
}
