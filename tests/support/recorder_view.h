// The scriptable view of the tests: the headless view, plus the history of
// button captions and of visibility, and presses of the button and the close
// box that run on the dialog's thread at the moment a test chooses.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless_view.h"

namespace veltrax::testing {

class RecorderView : public platform::HeadlessView {
 public:
  void SetButtonCaption(const std::u16string& text) override;
  bool KeepsEndWait() const override { return keeps_end_wait_.load(); }
  void SetRowOutcome(int row, const platform::RowOutcome& outcome) override;

  // A view that prints the outcome itself asks for no end wait.
  void SetKeepsEndWait(bool keeps) { keeps_end_wait_.store(keeps); }
  // Every outcome given, as (row, state), in order. Any thread.
  std::vector<std::pair<int, int32_t>> Outcomes() const;
  // The reason of the last outcome given for row; empty when none was. Any thread.
  std::u16string ReasonOf(int row) const;

  // Every caption the button was given, in order. Any thread.
  std::vector<std::u16string> CaptionHistory() const;
  // Every change of visibility (true shown, false hidden), in order. Any thread.
  std::vector<bool> VisibilityHistory() const;

  // Posted into the event loop; any thread.
  void PressButton();
  void PressCloseBox();

 protected:
  void VisibilityChanged(bool visible) override;

 private:
  mutable std::mutex history_mutex_;
  std::vector<std::u16string> captions_;
  std::vector<bool> visibility_;
  std::vector<std::pair<int, int32_t>> outcomes_;
  std::vector<std::pair<int, std::u16string>> reasons_;
  std::atomic<bool> keeps_end_wait_{true};
};

// Polls predicate until it holds or timeout passes; returns its last value.
bool WaitUntil(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Makes every dialog created during its life use one recorder.
class ScopedRecorder {
 public:
  ScopedRecorder();
  ~ScopedRecorder();
  ScopedRecorder(const ScopedRecorder&) = delete;
  ScopedRecorder& operator=(const ScopedRecorder&) = delete;

  RecorderView& operator*() const { return *view_; }
  RecorderView* operator->() const { return view_.get(); }
  const std::shared_ptr<RecorderView>& Ptr() const { return view_; }

 private:
  std::shared_ptr<RecorderView> view_;
};

}  // namespace veltrax::testing
