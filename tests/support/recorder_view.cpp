/*
 * Keeps what a dialog tells its view in lists that a test can read from another thread, and posts
 * presses back to the dialog. One mutex guards all the lists, and readers get copies. The scoped
 * recorder hands the same view to each dialog through the view factory.
 */
#include "support/recorder_view.h"

#include <thread>

namespace veltrax::testing {

void RecorderView::SetButtonCaption(const std::u16string& text) {
  // Called before locking, so the base class never runs under the history mutex.
  HeadlessView::SetButtonCaption(text);
  std::lock_guard<std::mutex> lock(history_mutex_);
  captions_.push_back(text);
}

void RecorderView::VisibilityChanged(bool visible) {
  std::lock_guard<std::mutex> lock(history_mutex_);
  visibility_.push_back(visible);
}

void RecorderView::SetRowOutcome(int row, const platform::RowOutcome& outcome) {
  std::lock_guard<std::mutex> lock(history_mutex_);
  outcomes_.emplace_back(row, outcome.state);
  reasons_.emplace_back(row, outcome.reason);
}

std::u16string RecorderView::ReasonOf(int row) const {
  std::lock_guard<std::mutex> lock(history_mutex_);
  // Searched from the newest: after (3, a) and (3, b), row 3 gives b.
  for (auto it = reasons_.rbegin(); it != reasons_.rend(); ++it) {
    if (it->first == row) return it->second;
  }
  return {};
}

std::vector<std::pair<int, int32_t>> RecorderView::Outcomes() const {
  std::lock_guard<std::mutex> lock(history_mutex_);
  return outcomes_;
}

std::vector<std::u16string> RecorderView::CaptionHistory() const {
  std::lock_guard<std::mutex> lock(history_mutex_);
  return captions_;
}

std::vector<bool> RecorderView::VisibilityHistory() const {
  std::lock_guard<std::mutex> lock(history_mutex_);
  return visibility_;
}

void RecorderView::PressButton() {
  PostAction([this] {
    // Tested when the action runs, not when it is posted, as the handler may change between.
    if (Events() != nullptr) Events()->OnButtonClick();
  });
}

void RecorderView::PressCloseBox() {
  PostAction([this] { Close(); });
}

bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    // One last look catches a change made during the final sleep.
    if (std::chrono::steady_clock::now() >= deadline) return predicate();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

ScopedRecorder::ScopedRecorder() : view_(std::make_shared<RecorderView>()) {
  // The factory captures its own share of the view instead of this, so it does not depend on the
  // recorder object's address.
  std::shared_ptr<RecorderView> view = view_;
  platform::SetViewFactory([view] { return view; });
}

ScopedRecorder::~ScopedRecorder() { platform::SetViewFactory(nullptr); }

}  // namespace veltrax::testing
