// The dialog in virtual time: a clock that only the test and the dialog's
// sleeps move, and a view whose modal run fires its timers on that clock
// and runs the test's steps (reports, presses) at the virtual moments the
// test chose, all on the dialog's thread. Nothing waits in real time, and
// every run of a test sees the same order of events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "platform/view.h"

namespace veltrax::testing {

// The system's side with virtual ticks: a sleep moves them on at once.
class VirtualClock : public platform::EnvWrapper {
 public:
  VirtualClock() : EnvWrapper(platform::SystemEnv()) {}
  uint32_t TickCount() override { return now_.load(); }
  void SleepMs(uint32_t milliseconds) override { now_ += milliseconds; }

  uint32_t Now() const { return now_.load(); }
  void AdvanceTo(uint32_t tick) { now_ = std::max(now_.load(), tick); }

 private:
  std::atomic<uint32_t> now_{10000};
};

class VirtualView : public platform::View {
 public:
  explicit VirtualView(VirtualClock& clock) : clock_(clock) {}

  // Runs step on the dialog's thread at_ms after the modal run began (at
  // once when that moment has passed), before any timer due at that moment.
  void At(uint32_t at_ms, std::function<void()> step) {
    steps_.push_back({at_ms, std::move(step)});
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return a.at_ms < b.at_ms; });
  }
  // Runs step as soon as the button is given caption.
  void AfterCaption(std::u16string caption, std::function<void()> step) {
    caption_steps_.emplace_back(std::move(caption), std::move(step));
  }

  // Runs step on the dialog's thread once, right before the next poll: after
  // the view last showed its posted cells, where a worker's report may land.
  void JustBeforeNextPoll(std::function<void()> step) { before_poll_ = std::move(step); }
  // Calls hook(row) on the posting thread whenever a cell is posted, before
  // the post is queued.
  void WhenPosted(std::function<void(int row)> hook) { when_posted_ = std::move(hook); }

  // What a user does, on the dialog's thread (from a step).
  void PressButton() {
    if (events_ != nullptr) events_->OnButtonClick();
  }
  void PressCloseBox() { Close(); }

  void SetEvents(platform::ViewEvents* events) override { events_ = events; }
  void SetRowCount(int rows) override { cells_.resize(static_cast<size_t>(std::max(rows, 0))); }
  void SetColumnWidths(const int (&widths)[platform::kGridColumns]) override {
    std::copy(std::begin(widths), std::end(widths), widths_.begin());
  }
  void SetRowHeight(int pixels) override { row_height_ = pixels; }
  void SetCell(int column, int row, const std::u16string& text) override {
    if (column < 0 || column >= platform::kGridColumns || row < 0 ||
        static_cast<size_t>(row) >= cells_.size()) {
      return;
    }
    cells_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
  }
  void PostCell(int column, int row, std::u16string text) override {
    if (when_posted_) when_posted_(row);
    std::lock_guard<std::mutex> lock(posted_lock_);
    posted_.push_back({column, row, std::move(text)});
  }
  void SetTitle(const std::u16string& text) override { title_ = text; }
  void SetButtonCaption(const std::u16string& text) override {
    captions_.push_back(text);
    for (const auto& [caption, step] : caption_steps_) {
      if (caption == text) ready_steps_.push_back(step);
    }
  }
  void SetNote(const std::u16string& text) override { note_ = text; }
  void SetFont(const platform::ViewFont& font) override { font_ = font; }

  platform::ModalResult RunModal() override {
    end_requested_ = false;
    in_modal_ = true;
    modal_start_ = clock_.Now();
    SetVisible(true);
    if (events_ != nullptr) events_->OnShow();
    while (!end_requested_) {
      ApplyPostedCells();
      if (!ready_steps_.empty()) {
        const std::function<void()> step = ready_steps_.front();
        ready_steps_.pop_front();
        step();
        continue;
      }
      if (!RunNextEvent()) break;
    }
    in_modal_ = false;
    SetVisible(false);
    return result_;
  }
  void EndModal(platform::ModalResult result) override {
    end_requested_ = true;
    result_ = result;
  }
  void Close() override {
    if (events_ != nullptr && !events_->OnCloseQuery()) return;
    EndModal(platform::ModalResult::Cancel);
  }
  void Hide() override { SetVisible(false); }

  void StartTimer(platform::TimerId timer, unsigned interval_ms) override {
    Timer& t = timers_[static_cast<size_t>(timer)];
    t.started = true;
    t.interval = interval_ms;
    t.due = clock_.Now() + interval_ms;
  }
  void StopTimer(platform::TimerId timer) override {
    timers_[static_cast<size_t>(timer)].started = false;
  }
  void ProcessPendingEvents() override { ApplyPostedCells(); }

  bool KeepsEndWait() const override { return keeps_end_wait_; }
  void SetRowOutcome(int row, const platform::RowOutcome& outcome) override {
    outcomes_.emplace_back(row, outcome.state);
  }

  void SetKeepsEndWait(bool keeps) { keeps_end_wait_ = keeps; }
  std::u16string Cell(int column, int row) const {
    if (column < 0 || column >= platform::kGridColumns || row < 0 ||
        static_cast<size_t>(row) >= cells_.size()) {
      return {};
    }
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  std::array<int, platform::kGridColumns> ColumnWidths() const { return widths_; }
  int RowHeight() const { return row_height_; }
  const std::u16string& Title() const { return title_; }
  const std::u16string& Note() const { return note_; }
  const platform::ViewFont& Font() const { return font_; }
  std::u16string ButtonCaption() const { return captions_.empty() ? u"" : captions_.back(); }
  const std::vector<std::u16string>& CaptionHistory() const { return captions_; }
  const std::vector<bool>& VisibilityHistory() const { return visibility_; }
  const std::vector<std::pair<int, int32_t>>& Outcomes() const { return outcomes_; }
  bool Visible() const { return visible_; }
  bool InModalRun() const { return in_modal_; }
  // Milliseconds of virtual time since the modal run began.
  uint32_t SinceModalStart() const { return clock_.Now() - modal_start_; }

 private:
  // A run that goes on this long in virtual time waits for ever.
  static constexpr uint32_t kForeverMs = 10 * 60 * 1000;

  struct Timer {
    bool started = false;
    uint32_t interval = 0;
    uint32_t due = 0;
  };
  struct Step {
    uint32_t at_ms;
    std::function<void()> run;
  };
  struct PostedCell {
    int column;
    int row;
    std::u16string text;
  };

  void SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    visibility_.push_back(visible);
  }

  void ApplyPostedCells() {
    std::deque<PostedCell> cells;
    {
      std::lock_guard<std::mutex> lock(posted_lock_);
      cells.swap(posted_);
    }
    for (const PostedCell& cell : cells) SetCell(cell.column, cell.row, cell.text);
  }

  // Moves the clock to the next step or timer and runs it; false when
  // nothing is left that could end the run.
  bool RunNextEvent() {
    uint32_t next = UINT32_MAX;
    int timer = -1;
    for (size_t i = 0; i < timers_.size(); ++i) {
      if (timers_[i].started && timers_[i].due < next) {
        next = timers_[i].due;
        timer = static_cast<int>(i);
      }
    }
    const bool step_first = !steps_.empty() && modal_start_ + steps_.front().at_ms <= next;
    if (step_first) next = std::max(clock_.Now(), modal_start_ + steps_.front().at_ms);
    if (next == UINT32_MAX || next - modal_start_ > kForeverMs) {
      ADD_FAILURE() << "the dialog would wait for ever";
      return false;
    }
    clock_.AdvanceTo(next);
    if (step_first) {
      const std::function<void()> step = std::move(steps_.front().run);
      steps_.pop_front();
      step();
      return true;
    }
    // The next interval counts from now, as a system timer's does.
    timers_[static_cast<size_t>(timer)].due =
        clock_.Now() + timers_[static_cast<size_t>(timer)].interval;
    if (timer == static_cast<int>(platform::TimerId::Poll) && before_poll_) {
      const std::function<void()> step = std::move(before_poll_);
      before_poll_ = nullptr;
      step();
    }
    if (events_ != nullptr) events_->OnTimer(static_cast<platform::TimerId>(timer));
    return true;
  }

  VirtualClock& clock_;
  platform::ViewEvents* events_ = nullptr;
  std::vector<std::array<std::u16string, platform::kGridColumns>> cells_;
  std::array<int, platform::kGridColumns> widths_{};
  int row_height_ = 0;
  std::u16string title_;
  std::u16string note_;
  platform::ViewFont font_;
  std::vector<std::u16string> captions_;
  std::vector<bool> visibility_;
  std::vector<std::pair<int, int32_t>> outcomes_;
  bool visible_ = false;
  bool in_modal_ = false;
  bool end_requested_ = false;
  bool keeps_end_wait_ = true;
  platform::ModalResult result_ = platform::ModalResult::Cancel;
  uint32_t modal_start_ = 0;
  std::array<Timer, platform::kTimerCount> timers_{};
  std::deque<Step> steps_;
  std::vector<std::pair<std::u16string, std::function<void()>>> caption_steps_;
  std::deque<std::function<void()>> ready_steps_;
  std::function<void()> before_poll_;
  std::function<void(int)> when_posted_;
  std::mutex posted_lock_;
  std::deque<PostedCell> posted_;
};

}  // namespace veltrax::testing
