// The report seam between the controller and the workers. A report is what
// a worker says: (state, progress, count), and notes for its row's reason.
// The controller hands each worker its job's Reporter when it starts it; a
// worker reports to a WorkerReporter bound to that Reporter, its kind, row,
// start tick and table code; tests record the reports instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "handoff/worker_state.h"

namespace veltrax {

// The four worker kinds; they differ only in their status texts.
enum class ReportKind { Send, SendOrDelete, Receive, Delete };

// Where the workers of one job report. Each worker holds it (shared) for as
// long as it runs, so a worker that outlives its stopped call still reports
// to its own job's reporter, which by then applies nothing. Called on worker
// threads; never waits for the dialog's thread.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // Returns 1 when the report was applied and the worker may go on, 0 when
  // the worker must stop (Stop was pressed, or its job is over).
  virtual int Report(ReportKind kind, WorkerState state, int32_t progress, int32_t row,
                     uint32_t start_tick, int32_t count, int32_t data_type) = 0;
  // Keeps the worker's last facts for its row's reason while the job lasts.
  virtual void Detail(int32_t row, const std::string& text) = 0;
};

// What a worker calls, on its own thread only: a report of (state,
// progress, count), which returns 0 when the worker must stop and 1 when it
// may go on, and Detail, which keeps the worker's last facts for its row's
// reason. A report built from the state function alone (as tests record
// one) keeps no details; an empty one answers every report with 0.
class WorkerReporter {
 public:
  using StateReport = std::function<int(WorkerState state, int32_t progress, int32_t count)>;
  using DetailNote = std::function<void(const std::string& text)>;

  WorkerReporter() = default;
  WorkerReporter(StateReport state, DetailNote detail)
      : state_(std::move(state)), detail_(std::move(detail)) {}
  template <class F,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WorkerReporter> &&
                                     std::is_invocable_r_v<int, F&, WorkerState, int32_t, int32_t>>>
  WorkerReporter(F state) : state_(std::move(state)) {}

  int operator()(WorkerState state, int32_t progress, int32_t count) const {
    return state_ ? state_(state, progress, count) : 0;
  }
  void Detail(const std::string& text) const {
    if (detail_) detail_(text);
  }

 private:
  StateReport state_;
  DetailNote detail_;
};

inline WorkerReporter BindWorkerReporter(std::shared_ptr<Reporter> reporter, ReportKind kind,
                                         int32_t row, uint32_t start_tick, int32_t data_type) {
  if (reporter == nullptr) return WorkerReporter();
  return WorkerReporter(
      [=](WorkerState state, int32_t progress, int32_t count) {
        return reporter->Report(kind, state, progress, row, start_tick, count, data_type);
      },
      [=](const std::string& text) { reporter->Detail(row, text); });
}

}  // namespace veltrax
