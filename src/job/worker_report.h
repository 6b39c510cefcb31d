// The report seam between the controller and the workers: the controller
// hands each worker its report function when it starts it; a worker hands
// (state, progress, count) to a WorkerReport bound to its job, kind, row,
// start tick and table code; tests record it instead.
#pragma once

#include <cstdint>
#include <functional>

#include "job/job_id.h"

namespace veltrax {

// The four worker kinds; they differ only in their status texts.
enum class ReportKind { Send, SendOrDelete, Receive, Delete };

// The controller's report function (ReportWorkerState). Returns 1 when the
// report was applied and the worker may go on, 0 when the worker must stop
// (Stop was pressed, or its job is over). Called on worker threads.
using JobReport = int (*)(JobId job, ReportKind kind, int32_t state, int32_t progress, int32_t row,
                          uint32_t start_tick, int32_t count, int32_t data_type);

// What a worker calls: returns 0 when the worker must stop, else 1. Called on
// the worker's thread only.
using WorkerReport = std::function<int(int32_t state, int32_t progress, int32_t count)>;

inline WorkerReport BindWorkerReport(JobReport report, JobId job, ReportKind kind, int32_t row,
                                     uint32_t start_tick, int32_t data_type) {
  return [=](int32_t state, int32_t progress, int32_t count) {
    return report(job, kind, state, progress, row, start_tick, count, data_type);
  };
}

}  // namespace veltrax
