#include "platform/headless_view.h"

#include <utility>

namespace veltrax::platform {

void HeadlessView::SetEvents(ViewEvents* events) { events_ = events; }

void HeadlessView::SetRowCount(int rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  cells_.resize(rows > 0 ? static_cast<size_t>(rows) : 0);
}

void HeadlessView::SetColumnWidths(const int (&widths)[kGridColumns]) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kGridColumns; ++i) widths_[i] = widths[i];
}

void HeadlessView::SetRowHeight(int pixels) {
  std::lock_guard<std::mutex> lock(mutex_);
  row_height_ = pixels;
}

void HeadlessView::SetCell(int column, int row, const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (column < 0 || column >= kGridColumns || row < 0 ||
      static_cast<size_t>(row) >= cells_.size()) {
    return;
  }
  cells_[row][column] = text;
}

void HeadlessView::PostCell(int column, int row, std::u16string text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (column < 0 || column >= kGridColumns || row < 0 ||
        static_cast<size_t>(row) >= cells_.size()) {
      return;
    }
    // A cell still waiting to be shown just takes the newer text: only a
    // row's latest status matters, and a worker reports every frame. An
    // action posted since keeps its place between the two.
    if (Posted* waiting = WaitingCell(column, row)) {
      waiting->text = std::move(text);
      return;
    }
    Posted post;
    post.is_cell = true;
    post.column = column;
    post.row = row;
    post.text = std::move(text);
    Append(std::move(post));
    const size_t cell = static_cast<size_t>(row) * kGridColumns + static_cast<size_t>(column);
    if (waiting_cells_.size() <= cell) waiting_cells_.resize(cells_.size() * kGridColumns, 0);
    waiting_cells_[cell] = last_number_;
    // The view's thread shows posted cells before it runs a due timer, so
    // while one is due within a poll period it need not be woken for them:
    // it wakes at most once a period however often the workers report.
    const Clock::time_point soon = Clock::now() + kCellWakePeriod;
    for (const Timer& timer : timers_) {
      if (timer.started && timer.due <= soon) return;
    }
  }
  wake_.notify_all();
}

void HeadlessView::PostAction(std::function<void()> action) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Posted post;
    post.action = std::move(action);
    Append(std::move(post));
    last_action_number_ = last_number_;
  }
  wake_.notify_all();
}

void HeadlessView::Append(Posted post) {
  if (posted_.empty()) front_number_ = last_number_ + 1;
  post.number = ++last_number_;
  posted_.push_back(std::move(post));
}

HeadlessView::Posted* HeadlessView::WaitingCell(int column, int row) {
  const size_t cell = static_cast<size_t>(row) * kGridColumns + static_cast<size_t>(column);
  if (cell >= waiting_cells_.size()) return nullptr;
  const uint64_t number = waiting_cells_[cell];
  if (number == 0 || number <= last_action_number_ || number < front_number_) return nullptr;
  const uint64_t at = number - front_number_;
  if (at >= posted_.size()) return nullptr;
  Posted& post = posted_[static_cast<size_t>(at)];
  // Whatever moved the queue since, only that very post is taken.
  if (post.number != number || !post.is_cell || post.column != column || post.row != row)
    return nullptr;
  return &post;
}

void HeadlessView::SetTitle(const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  title_ = text;
}

void HeadlessView::SetButtonCaption(const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  caption_ = text;
}

void HeadlessView::SetNote(const std::u16string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  note_ = text;
}

void HeadlessView::SetFont(const ViewFont& font) {
  std::lock_guard<std::mutex> lock(mutex_);
  font_ = font;
}

void HeadlessView::SetVisible(bool visible) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (visible_ == visible) return;
    visible_ = visible;
  }
  VisibilityChanged(visible);
}

bool HeadlessView::ModalEnded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return end_requested_;
}

ModalResult HeadlessView::RunModal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An end asked for before the run (e.g. during the job start) does not
    // end this run, as a modal dialog starts with no result.
    end_requested_ = false;
    in_modal_ = true;
  }
  SetVisible(true);
  if (events_ != nullptr) events_->OnShow();

  while (!ModalEnded()) {
    RunDueEvents();
    std::unique_lock<std::mutex> lock(mutex_);
    if (end_requested_) break;
    if (!posted_.empty()) continue;
    Clock::time_point next = Clock::time_point::max();
    for (const Timer& timer : timers_) {
      if (timer.started && timer.due < next) next = timer.due;
    }
    // Timers are started on this thread only, so nothing but a post can
    // bring the next timer forward while we wait.
    if (next == Clock::time_point::max()) {
      wake_.wait(lock, [this] { return !posted_.empty() || end_requested_; });
    } else {
      wake_.wait_until(lock, next, [this] { return !posted_.empty() || end_requested_; });
    }
  }

  ModalResult result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    in_modal_ = false;
    result = result_;
  }
  SetVisible(false);
  return result;
}

void HeadlessView::EndModal(ModalResult result) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    end_requested_ = true;
    result_ = result;
  }
  wake_.notify_all();
}

void HeadlessView::Close() {
  if (events_ != nullptr && !events_->OnCloseQuery()) return;
  EndModal(ModalResult::Cancel);
}

void HeadlessView::Hide() { SetVisible(false); }

void HeadlessView::StartTimer(TimerId timer, unsigned interval_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  Timer& t = timers_[static_cast<int>(timer)];
  t.started = true;
  t.interval = std::chrono::milliseconds(interval_ms);
  t.due = Clock::now() + t.interval;
}

void HeadlessView::StopTimer(TimerId timer) {
  std::lock_guard<std::mutex> lock(mutex_);
  timers_[static_cast<int>(timer)].started = false;
}

void HeadlessView::ProcessPendingEvents() { RunDueEvents(); }

void HeadlessView::RunDueEvents() {
  // Only what was posted before this pass runs now; posts made by the
  // handlers themselves wait for the next pass, so a pass always ends.
  std::deque<Posted> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(posted_);
    front_number_ = last_number_ + 1;
  }
  while (!batch.empty()) {
    Posted post = std::move(batch.front());
    batch.pop_front();
    if (post.is_cell) {
      SetCell(post.column, post.row, post.text);
    } else if (post.action) {
      post.action();
      if (ModalEnded() && in_modal_) break;
    }
  }
  if (!batch.empty()) {
    // The run ended: keep what is left, in order, for a later pass.
    std::lock_guard<std::mutex> lock(mutex_);
    while (!batch.empty()) {
      front_number_ = batch.back().number;
      posted_.push_front(std::move(batch.back()));
      batch.pop_back();
    }
    return;
  }

  // Cells that came while the batch was shown are shown too before any
  // timer runs: posts do not wake this thread while a timer is near, and
  // the poll must not see a row's final state without its final text.
  std::deque<Posted> late_cells;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!posted_.empty() && posted_.front().is_cell) {
      late_cells.push_back(std::move(posted_.front()));
      posted_.pop_front();
      ++front_number_;
    }
  }
  for (const Posted& post : late_cells) SetCell(post.column, post.row, post.text);

  for (int i = 0; i < kTimerCount; ++i) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (in_modal_ && end_requested_) return;
      Timer& t = timers_[i];
      const Clock::time_point now = Clock::now();
      if (!t.started || t.due > now) continue;
      // The next interval counts from now: a late timer fires once, not
      // once for every interval it missed.
      t.due = now + t.interval;
    }
    if (events_ != nullptr) events_->OnTimer(static_cast<TimerId>(i));
  }
}

std::u16string HeadlessView::Cell(int column, int row) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (column < 0 || column >= kGridColumns || row < 0 ||
      static_cast<size_t>(row) >= cells_.size()) {
    return {};
  }
  return cells_[row][column];
}

int HeadlessView::RowCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(cells_.size());
}

std::array<int, kGridColumns> HeadlessView::ColumnWidths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return widths_;
}

int HeadlessView::RowHeight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return row_height_;
}

std::u16string HeadlessView::Title() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

std::u16string HeadlessView::ButtonCaption() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return caption_;
}

std::u16string HeadlessView::Note() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return note_;
}

ViewFont HeadlessView::Font() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return font_;
}

bool HeadlessView::Visible() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return visible_;
}

bool HeadlessView::InModalRun() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return in_modal_;
}

bool HeadlessView::TimerStarted(TimerId timer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timers_[static_cast<int>(timer)].started;
}

}  // namespace veltrax::platform
