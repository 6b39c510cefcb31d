// The dialog's modal run on the calling thread, its close rules, the three
// timers and the cell texts that worker threads post.
#include "platform/win32/win32_view.h"

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <memory>
#include <utility>

#include "platform/win32/win32_view_ids.h"

namespace veltrax::platform {
namespace {

// A pass of pending events stops after this many messages, so a flood of
// posts cannot keep the job start from going on.
constexpr int kMostMessagesPerPass = 1000;

constexpr int kTimerAutoHide = static_cast<int>(TimerId::AutoHide);

Win32View* ViewOf(HWND window) {
  return reinterpret_cast<Win32View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void KeepView(HWND window, LPARAM create_lparam) {
  auto* create = reinterpret_cast<CREATESTRUCTW*>(create_lparam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

struct HostWindows {
  HWND dialog;
  HWND posts;
  std::vector<HWND>* found;
};

BOOL CALLBACK CollectHostWindow(HWND window, LPARAM context) {
  auto* host = reinterpret_cast<HostWindows*>(context);
  if (window != host->dialog && window != host->posts && IsWindowVisible(window) &&
      IsWindowEnabled(window)) {
    host->found->push_back(window);
  }
  return TRUE;
}

}  // namespace

void Win32View::PostCell(int column, int row, std::u16string text) {
  if (column < 0 || column >= kGridColumns || row < 0) return;
  std::lock_guard<std::mutex> lock(post_lock_);
  if (post_target_ == nullptr) return;
  pending_cells_[{row, column}] = std::move(text);
  // PostMessage only queues: it never waits for the view's thread. A post
  // that fails is tried again by the next cell; the texts wait meanwhile.
  if (!wake_posted_) wake_posted_ = PostMessageW(post_target_, kCellMessage, 0, 0) != 0;
}

void Win32View::ShowPostedCells() {
  std::map<std::pair<int, int>, std::u16string> cells;
  {
    std::lock_guard<std::mutex> lock(post_lock_);
    cells.swap(pending_cells_);
    wake_posted_ = false;
  }
  // Rows the grid does not have are dropped by SetCell.
  for (const auto& cell : cells) SetCell(cell.first.second, cell.first.first, cell.second);
}

LRESULT CALLBACK Win32View::PostsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) KeepView(window, lparam);
  Win32View* view = ViewOf(window);
  switch (message) {
    case kCellMessage:
      if (view != nullptr) view->ShowPostedCells();
      return 0;
    case WM_TIMER:
      // Texts posted before the tick are on screen before its event runs,
      // so the poll never sees a row's final state without its final text.
      if (view != nullptr) {
        view->ShowPostedCells();
        view->OnTimerMessage(wparam);
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void Win32View::OnTimerMessage(UINT_PTR id) {
  if (id < kFirstTimerId || id >= kFirstTimerId + kTimerCount) return;
  const int index = static_cast<int>(id - kFirstTimerId);
  // A tick already queued when its timer was stopped is not an event.
  if (!timer_started_[index]) return;
  firing_auto_hide_ = index == kTimerAutoHide;
  if (events_ != nullptr) events_->OnTimer(static_cast<TimerId>(index));
  firing_auto_hide_ = false;
  // The run held back the window for the auto-hide timer; it did not hide
  // the dialog, so show it now.
  if (index == kTimerAutoHide && show_pending_) ShowNow();
}

LRESULT CALLBACK Win32View::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) KeepView(window, lparam);
  Win32View* view = ViewOf(window);
  if (view == nullptr || view->dialog_ != window)
    return DefWindowProcW(window, message, wparam, lparam);
  return view->OnDialogMessage(message, wparam, lparam);
}

LRESULT Win32View::OnDialogMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The close box and Alt+F4 ask first; a refusal leaves the dialog be.
      Close();
      return 0;
    case WM_COMMAND:
      // Enter and Escape (IDOK, IDCANCEL from the dialog manager) do nothing:
      // the button and the close box are the only ways out.
      if (LOWORD(wparam) == kButtonId && HIWORD(wparam) == BN_CLICKED && events_ != nullptr) {
        events_->OnButtonClick();
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == note_) {
        HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->hwndFrom == grid_ && header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
        return OnGridCustomDraw(lparam);
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(dialog_, message, wparam, lparam);
}

ModalResult Win32View::RunModal() {
  // An end asked for before the run (during the job start) does not end it.
  end_requested_ = false;
  result_ = ModalResult::Cancel;
  in_modal_ = true;
  DisableHostWindows();
  if (events_ != nullptr) events_->OnShow();
  // A dialog that starts its auto-hide timer on showing stays off screen
  // until that timer has fired, so hidden mode never flashes a window.
  if (!end_requested_) {
    if (timer_started_[kTimerAutoHide]) {
      show_pending_ = true;
    } else {
      ShowNow();
    }
  }

  MSG message;
  while (!end_requested_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The host is quitting: end with Cancel and leave the quit for the
      // host's own loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!IsDialogMessageW(dialog_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // The host's windows come back before ours goes, so activation returns to
  // them.
  EnableHostWindows();
  show_pending_ = false;
  ShowWindow(dialog_, SW_HIDE);
  in_modal_ = false;
  return result_;
}

void Win32View::ShowNow() {
  show_pending_ = false;
  ShowWindow(dialog_, SW_SHOWNORMAL);
  UpdateWindow(dialog_);
  SetFocus(grid_);
}

void Win32View::EndModal(ModalResult result) {
  end_requested_ = true;
  result_ = result;
  // Wakes the loop should the handler run outside a dispatched message.
  PostMessageW(posts_, WM_NULL, 0, 0);
}

void Win32View::Close() {
  if (events_ != nullptr && !events_->OnCloseQuery()) return;
  EndModal(ModalResult::Cancel);
}

void Win32View::Hide() {
  show_pending_ = false;
  ShowWindow(dialog_, SW_HIDE);
}

void Win32View::StartTimer(TimerId timer, unsigned interval_ms) {
  const int index = static_cast<int>(timer);
  // Setting a running timer again starts its interval anew.
  if (SetTimer(posts_, kFirstTimerId + static_cast<UINT_PTR>(index), interval_ms, nullptr) != 0) {
    timer_started_[index] = true;
  }
}

void Win32View::StopTimer(TimerId timer) {
  const int index = static_cast<int>(timer);
  KillTimer(posts_, kFirstTimerId + static_cast<UINT_PTR>(index));
  timer_started_[index] = false;
  // Stopped before it could hide the dialog: the window held back for it
  // is due now. Its own handler stops it first and then hides.
  if (index == kTimerAutoHide && show_pending_ && !firing_auto_hide_) ShowNow();
}

void Win32View::ProcessPendingEvents() {
  MSG message;
  for (int n = 0; n < kMostMessagesPerPass && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
       ++n) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!IsDialogMessageW(dialog_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (in_modal_ && end_requested_) return;
  }
}

void Win32View::DisableHostWindows() {
  disabled_.clear();
  HostWindows host{dialog_, posts_, &disabled_};
  EnumThreadWindows(GetCurrentThreadId(), CollectHostWindow, reinterpret_cast<LPARAM>(&host));
  for (HWND window : disabled_) EnableWindow(window, FALSE);
}

void Win32View::EnableHostWindows() {
  for (HWND window : disabled_) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  disabled_.clear();
}

}  // namespace veltrax::platform
