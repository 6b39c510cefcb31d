// The thread entry every worker runs in: what the controller gives a worker
// when it starts it, and the body that binds the worker's report and keeps
// every exception inside the thread.
#pragma once

#include <cstdint>
#include <memory>

#include "job/scale_job_slot.h"
#include "job/worker_detail.h"
#include "job/worker_report.h"
#include "platform/env.h"

namespace veltrax {

// A worker's whole job on one slot; returns the final WorkerState it reported.
// Every service of the system it uses comes from env.
using WorkerRun = int32_t (*)(platform::Env& env, const ScaleJobSlot& slot,
                              const WorkerReport& report);

struct WorkerStart {
  ReportKind Kind = ReportKind::Send;
  // The job's reporter; the worker keeps it alive while it runs. Null: every
  // report tells the worker to stop.
  std::shared_ptr<JobReports> Reports;
  WorkerRun Run = nullptr;
  // The call's Env, which outlives every worker of it (the system's).
  platform::Env* Env = nullptr;
};

// Thread body: copies the slot first (the controller may clear the job's
// slots once this thread runs), takes the start tick from start.Env, binds
// start.Reports to the slot's row and table code (its notes too) and runs
// start.Run. Nothing is thrown out of it.
void RunWorkerThread(const ScaleJobSlot& slot, const WorkerStart& start);

}  // namespace veltrax
