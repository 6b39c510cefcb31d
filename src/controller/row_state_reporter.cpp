// The job's reporter (job.h): the one way a worker reaches its job. It
// stores the row's state, hands a status text to the dialog's thread and
// tells the worker whether it must stop.
#include <utility>

#include "controller/grid_columns.h"
#include "controller/job.h"
#include "controller/report_worker_state.h"
#include "records/table_catalog.h"

namespace veltrax {

int RowStateReporter::Report(ReportKind kind, WorkerState state, int32_t progress, int32_t row,
                             uint32_t start_tick, int32_t count, int32_t data_type) {
  std::lock_guard<std::mutex> lock(lock_);
  if (job_ == nullptr || job_->stop_requested.load()) return 0;
  if (row < 1 || row > job_->scale_count) return 0;

  ScaleEntry& entry = job_->rows[static_cast<size_t>(row)];
  // Unsigned arithmetic, so a wrap of the tick counter does no harm.
  const uint32_t seconds = (job_->env.TickCount() - start_tick) / 1000u;
  entry.count.store(count, std::memory_order_relaxed);
  entry.seconds.store(seconds, std::memory_order_relaxed);
  std::u16string shown = ReportText(kind, state, progress, count, seconds,
                                    records::CountsBlocks(data_type), job_->language);

  // The text goes to the dialog before the state does: a poll that finds
  // the row's final state then finds its final text posted too, however
  // this thread is held up between the two.
  const bool shows = !(kind == ReportKind::Receive && job_->stop_requested.load());
  if (shows && view_ != nullptr) view_->PostCell(kColumnStatus, row, std::move(shown));
  entry.row_state.store(StateNumber(state), std::memory_order_release);
  return shows ? 1 : 0;
}

void RowStateReporter::Detail(int32_t row, const std::string& text) {
  std::lock_guard<std::mutex> lock(lock_);
  if (job_ == nullptr || row < 1 || row > job_->scale_count) return;
  job_->SetRowDetail(row, text);
}

void RowStateReporter::ShowOn(platform::View* view) {
  std::lock_guard<std::mutex> lock(lock_);
  view_ = view;
}

void RowStateReporter::Detach() {
  std::lock_guard<std::mutex> lock(lock_);
  job_ = nullptr;
  view_ = nullptr;
}

}  // namespace veltrax
