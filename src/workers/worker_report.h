// The report seam of the workers: a worker hands (state, progress, count) to
// a WorkerReport; the thread entry binds it to ReportWorkerState with the
// worker's job, kind, row, start tick and table code, and tests record it.
#pragma once

#include <cstdint>
#include <functional>

#include "controller/report_worker_state.h"

namespace veltrax {

// Returns 0 when the worker must stop (Stop was pressed, or its job is over),
// else 1. Called on the worker's thread only.
using WorkerReport = std::function<int(int32_t state, int32_t progress, int32_t count)>;

inline WorkerReport BindWorkerReport(JobId job, ReportKind kind, int32_t row, uint32_t start_tick,
                                     int32_t data_type) {
  return [=](int32_t state, int32_t progress, int32_t count) {
    return ReportWorkerState(job, kind, state, progress, row, start_tick, count, data_type);
  };
}

}  // namespace veltrax
