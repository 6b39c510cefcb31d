// The progress dialog as a native window: a top-level window of our own class
// with a report-style list view as the grid, a blue word-wrapped note and one
// push button, run modally by a message loop of its own on the calling thread.
//
// Threads: a Win32View is created, driven and destroyed on one thread, the
// view's thread; only PostCell may be called from others.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/view.h"

namespace veltrax::platform {

class Win32View final : public View {
 public:
  // The view with its windows made, or null when the system gives no window
  // (no desktop); the caller then falls back to the headless view.
  static std::shared_ptr<View> Create();
  // Drops later posts, frees the ones still queued, destroys the windows.
  ~Win32View() override;
  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  void SetEvents(ViewEvents* events) override;

  void SetRowCount(int rows) override;
  void SetColumnWidths(const int (&widths)[kGridColumns]) override;
  void SetRowHeight(int pixels) override;
  void SetCell(int column, int row, const std::u16string& text) override;
  void PostCell(int column, int row, std::u16string text) override;

  void SetTitle(const std::u16string& text) override;
  void SetButtonCaption(const std::u16string& text) override;
  void SetNote(const std::u16string& text) override;
  void SetFont(const ViewFont& font) override;

  ModalResult RunModal() override;
  void EndModal(ModalResult result) override;
  void Close() override;
  void Hide() override;

  void StartTimer(TimerId timer, unsigned interval_ms) override;
  void StopTimer(TimerId timer) override;

  void ProcessPendingEvents() override;

 private:
  Win32View() = default;
  bool Build();

  // Window procedures; the view sits in each window's user data.
  static LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PostsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnDialogMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnGridCustomDraw(LPARAM lparam) const;
  void OnTimerMessage(UINT_PTR id);

  void ShowNow();
  void DisableHostWindows();
  void EnableHostWindows();
  // Keeps the status column inside the grid, so only a vertical scroll bar
  // ever shows.
  void FitStatusColumn();
  // Gives the grid an empty image list of this height, which sets its rows'.
  void UseRowImages(int height);

  HINSTANCE instance_ = nullptr;
  HWND dialog_ = nullptr;
  HWND grid_ = nullptr;
  HWND note_ = nullptr;
  HWND button_ = nullptr;
  HWND posts_ = nullptr;  // message-only window for posted cells and timers
  HFONT font_ = nullptr;

  ViewEvents* events_ = nullptr;
  int rows_ = 1;  // with the heading row
  std::array<int, kGridColumns> widths_{};
  std::array<bool, kTimerCount> timer_started_{};
  bool in_modal_ = false;
  bool end_requested_ = false;
  bool show_pending_ = false;      // shown by the run, not yet on screen
  bool firing_auto_hide_ = false;  // the auto-hide timer's handler runs
  ModalResult result_ = ModalResult::Cancel;
  std::vector<HWND> disabled_;  // host windows disabled for the modal run

  // Shows every cell text waiting from other threads, each with its newest
  // text; on the view's thread.
  void ShowPostedCells();

  // Guards what PostCell touches on other threads. post_target_ is cleared
  // before the windows go, so no post can arrive after the final drain.
  // A cell posted again before the view showed it keeps only its newer
  // text, and one queued message (wake_posted_) wakes the view for all of
  // them: a report per acknowledged frame costs the view's thread nothing
  // until it runs.
  std::mutex post_lock_;
  HWND post_target_ = nullptr;
  std::map<std::pair<int, int>, std::u16string> pending_cells_;  // (row, column)
  bool wake_posted_ = false;
};

}  // namespace veltrax::platform
