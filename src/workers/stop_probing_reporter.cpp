// Repeating the last progress report to learn of Stop.
#include "workers/stop_probing_reporter.h"

#include "handoff/worker_state.h"

namespace veltrax {

int StopProbingReporter::operator()(WorkerState state, int32_t progress, int32_t count) {
  // The counter is read before the report, so that a worker's last read of
  // it comes before its final report, which the dialog's thread sees.
  last_tick_ = env_.TickCount();
  const int result = report_(state, progress, count);
  if (state == WorkerState::Transferring) {
    transferring_ = true;
    progress_ = progress;
    count_ = count;
    if (result == 0) stop_ = true;
  } else {
    transferring_ = false;
  }
  return result;
}

bool StopProbingReporter::StopSeen() {
  if (stop_signal_ != nullptr && stop_signal_->Raised()) stop_ = true;
  if (stop_ || !transferring_) return stop_;
  if (static_cast<uint32_t>(env_.TickCount() - last_tick_) >= kStopProbeMs) {
    (*this)(WorkerState::Transferring, progress_, count_);
  }
  return stop_;
}

}  // namespace veltrax
