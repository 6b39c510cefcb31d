// A view that shows nothing: it keeps the dialog's grid and texts in memory
// and runs the modal event loop (posted cells, posted actions, three timers)
// on the calling thread. The default view until a native dialog exists, and
// the base of the test recorder. Portable C++ only.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/view.h"

namespace veltrax::platform {

class HeadlessView : public View {
 public:
  HeadlessView() = default;
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;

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

  // What the dialog shows now; safe to read from any thread. A cell outside
  // the grid reads as empty.
  std::u16string Cell(int column, int row) const;
  int RowCount() const;
  std::array<int, kGridColumns> ColumnWidths() const;
  int RowHeight() const;
  std::u16string Title() const;
  std::u16string ButtonCaption() const;
  std::u16string Note() const;
  ViewFont Font() const;
  bool Visible() const;
  bool InModalRun() const;
  bool TimerStarted(TimerId timer) const;

 protected:
  // Runs action on the view's thread when it next processes events; any thread.
  void PostAction(std::function<void()> action);
  // Called on the view's thread whenever the dialog is shown or hidden.
  virtual void VisibilityChanged(bool /*visible*/) {}
  // The handlers, for actions posted by a subclass (view's thread only).
  ViewEvents* Events() const { return events_; }

 private:
  using Clock = std::chrono::steady_clock;
  // The dialog's poll period: a posted cell is shown within it.
  static constexpr std::chrono::milliseconds kCellWakePeriod{200};

  struct Timer {
    bool started = false;
    std::chrono::milliseconds interval{0};
    Clock::time_point due{};
  };

  struct Posted {
    bool is_cell = false;
    int column = 0;
    int row = 0;
    std::u16string text;
    std::function<void()> action;
    uint64_t number = 0;  // in the order of posting, from 1
  };

  // Appends a post, numbered; under mutex_.
  void Append(Posted post);
  // The cell post of column and row still waiting behind the last action,
  // or null; under mutex_.
  Posted* WaitingCell(int column, int row);

  // One pass over what is due: posted items, then due timers. Returns early
  // once the modal run was ended by a handler.
  void RunDueEvents();
  void SetVisible(bool visible);
  bool ModalEnded() const;

  ViewEvents* events_ = nullptr;  // touched on the view's thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::array<std::u16string, kGridColumns>> cells_;
  std::array<int, kGridColumns> widths_{};
  int row_height_ = 0;
  std::u16string title_;
  std::u16string caption_;
  std::u16string note_;
  ViewFont font_;
  bool visible_ = false;
  bool in_modal_ = false;
  bool end_requested_ = false;
  ModalResult result_ = ModalResult::Cancel;
  std::array<Timer, kTimerCount> timers_{};
  std::deque<Posted> posted_;
  // posted_ holds the posts numbered front_number_ onwards, in order; a
  // cell's waiting post is found by its number (0: none) instead of a walk
  // over every row's, which all the workers would queue for.
  uint64_t last_number_ = 0;
  uint64_t front_number_ = 1;
  uint64_t last_action_number_ = 0;
  std::vector<uint64_t> waiting_cells_;
};

}  // namespace veltrax::platform
