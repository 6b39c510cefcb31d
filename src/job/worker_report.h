// The report seam between the controller and the workers: the controller
// hands each worker its job's reporter when it starts it; a worker hands
// (state, progress, count) to a WorkerReport bound to the reporter, its kind,
// row, start tick and table code; tests record it instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace veltrax {

// The four worker kinds; they differ only in their status texts.
enum class ReportKind { Send, SendOrDelete, Receive, Delete };

// Where the workers of one job report. Each worker holds it (shared) for as
// long as it runs, so a worker that outlives its stopped call still reports
// to its own job's reporter, which by then applies nothing. Called on worker
// threads; never waits for the dialog's thread.
class JobReports {
 public:
  virtual ~JobReports() = default;
  // Returns 1 when the report was applied and the worker may go on, 0 when
  // the worker must stop (Stop was pressed, or its job is over).
  virtual int Report(ReportKind kind, int32_t state, int32_t progress, int32_t row,
                     uint32_t start_tick, int32_t count, int32_t data_type) = 0;
  // Keeps the worker's last facts for its row's reason while the job lasts.
  virtual void Detail(int32_t row, const std::string& text) = 0;
};

// What a worker calls: returns 0 when the worker must stop, else 1. Called on
// the worker's thread only.
using WorkerReport = std::function<int(int32_t state, int32_t progress, int32_t count)>;

inline WorkerReport BindWorkerReport(std::shared_ptr<JobReports> reports, ReportKind kind,
                                     int32_t row, uint32_t start_tick, int32_t data_type) {
  return [=](int32_t state, int32_t progress, int32_t count) {
    return reports == nullptr
               ? 0
               : reports->Report(kind, state, progress, row, start_tick, count, data_type);
  };
}

}  // namespace veltrax
