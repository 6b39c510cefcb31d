/*
 * Stands in for a window with a grid, timers and a modal loop, run on the scheduler's virtual
 * clock. PostCell queues texts, and RunModal's loop applies them, presses Stop at the set time and
 * fires due timers through events_, then blocks until the next deadline or post. The mutex guards
 * the cells and both post lists.
 */
#include "simulation/sim_view.h"

#include <algorithm>

namespace veltrax::simulation {

using platform::sim::kNever;

SimView::SimView(platform::sim::Scheduler& scheduler, uint32_t job, uint64_t stop_at)
    : scheduler_(scheduler), job_(job), stop_at_(stop_at) {}

void SimView::SetRowCount(int rows) {
  std::lock_guard<std::mutex> hold(mutex_);
  cells_.resize(rows > 0 ? static_cast<size_t>(rows) : 0);
}

void SimView::SetCell(int column, int row, const std::u16string& text) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (column < 0 || column >= platform::kGridColumns || row < 0 ||
      static_cast<size_t>(row) >= cells_.size()) {
    return;
  }
  cells_[row][column] = text;
}

void SimView::PostCell(int column, int row, std::u16string text) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Recorded before the row check, so Posted also shows texts for rows the grid lacks. The text is
  // copied here because the last line moves it away.
  posted_.push_back(PostedText{row, text, scheduler_.CurrentTag()});
  if (row < 0 || static_cast<size_t>(row) >= cells_.size()) return;
  posts_.push_back(Post{column, row, std::move(text)});
}

bool SimView::HasPosts() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return !posts_.empty();
}

std::vector<PostedText> SimView::Posted() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return posted_;
}

std::u16string SimView::Cell(int column, int row) const {
  std::lock_guard<std::mutex> hold(mutex_);
  if (row < 0 || static_cast<size_t>(row) >= cells_.size()) return {};
  return cells_[row][column];
}

int SimView::Rows() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return static_cast<int>(cells_.size());
}

// Only notes the wish to end; RunModal returns once control is back in its loop.
void SimView::EndModal(platform::ModalResult result) {
  end_requested_ = true;
  result_ = result;
}

void SimView::Close() {
  if (events_ != nullptr && !events_->OnCloseQuery()) return;
  EndModal(platform::ModalResult::Cancel);
}

void SimView::StartTimer(platform::TimerId timer, unsigned interval_ms) {
  Timer& t = timers_[static_cast<int>(timer)];
  t.started = true;
  t.interval = interval_ms;
  t.due = scheduler_.Now() + interval_ms;
}

void SimView::StopTimer(platform::TimerId timer) {
  timers_[static_cast<int>(timer)].started = false;
}

void SimView::RunDue() {
  std::deque<Post> batch;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Swapped out under the lock and applied without it, since SetCell takes the same
    // non-recursive mutex.
    batch.swap(posts_);
  }
  for (const Post& post : batch) SetCell(post.column, post.row, post.text);
  if (in_modal_ && !stop_pressed_ && scheduler_.Now() >= stop_at_) {
    stop_pressed_ = true;
    stop_pressed_at_ = scheduler_.Now();
    scheduler_.Trace("operator presses Stop");
    if (events_ != nullptr) events_->OnButtonClick();
  }
  for (int i = 0; i < platform::kTimerCount; ++i) {
    if (in_modal_ && end_requested_) return;
    Timer& t = timers_[i];
    if (!t.started || t.due > scheduler_.Now()) continue;
    // Set before the handler runs, so the handler may stop or restart its own timer. Missed ticks
    // merge: due at 200 with interval 100, run at 450, it fires once and is next due at 550.
    t.due = scheduler_.Now() + t.interval;
    if (events_ != nullptr) events_->OnTimer(static_cast<platform::TimerId>(i));
  }
}

platform::ModalResult SimView::RunModal() {
  end_requested_ = false;
  in_modal_ = true;
  if (events_ != nullptr) events_->OnShow();
  const std::function<bool()> woken = [this] { return end_requested_ || HasPosts(); };
  while (!end_requested_ && !scheduler_.Aborting()) {
    RunDue();
    // Handlers may have posted cells or ended the dialog, so look again before blocking.
    if (end_requested_ || HasPosts()) continue;
    uint64_t next = stop_pressed_ ? kNever : stop_at_;
    for (const Timer& t : timers_) {
      if (t.started) next = std::min(next, t.due);
    }
    scheduler_.Block(next, woken);
  }
  in_modal_ = false;
  // An aborted run ends without a result of its own and counts as Cancel.
  return end_requested_ ? result_ : platform::ModalResult::Cancel;
}

}  // namespace veltrax::simulation
