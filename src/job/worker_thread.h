// The thread entry every worker runs in: what the controller gives a worker
// when it starts it, and the body that binds the worker's report and keeps
// every exception inside the thread.
#pragma once

#include <cstdint>

#include "job/job_id.h"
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
  JobId Job = kNoJob;
  ReportKind Kind = ReportKind::Send;
  JobReport Report = nullptr;  // the controller's report function
  JobDetail Detail = nullptr;  // where the worker's notes go; none when null
  WorkerRun Run = nullptr;     // the worker
  // The call's Env, handed to the worker; it outlives every worker of the
  // job (the system's lives as long as the process).
  platform::Env* Env = nullptr;
};

// Thread body: copies the slot first (the controller may clear the job's
// slots once this thread runs), takes the start tick, binds start.Report to
// the slot's row and table code (and start.Detail to the row) and runs
// start.Run. Nothing is thrown out of
// it.
void RunWorkerThread(const ScaleJobSlot& slot, const WorkerStart& start);

}  // namespace veltrax
