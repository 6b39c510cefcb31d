// The thread entry every worker runs in: what the controller gives a worker
// when it starts it, and the body that binds the worker's report and keeps
// every exception inside the thread.
#pragma once

#include <cstdint>

#include "job/job_id.h"
#include "job/worker_detail.h"
#include "job/worker_job.h"
#include "job/worker_report.h"
#include "platform/env.h"

namespace veltrax {

// A worker's whole job; returns the final WorkerState it reported. Every
// tick, sleep, socket and file of the worker goes through env.
using WorkerRun = int32_t (*)(platform::Env& env, const WorkerJob& job, const WorkerReport& report);

// What the controller hands every worker of a job.
struct WorkerStart {
  JobId Job = kNoJob;
  ReportKind Kind = ReportKind::Send;
  JobReport Report = nullptr;    // the controller's report function
  JobDetail Detail = nullptr;    // where the worker's notes go; none when null
  WorkerRun Run = nullptr;       // the worker
  platform::Env* Env = nullptr;  // the job's Env; it outlives every worker
};

// Thread body: takes the start tick, binds start.Report to the job's row and
// table code (and start.Detail to the row) and runs start.Run on
// *start.Env. Nothing is thrown out of it.
void RunWorkerThread(const WorkerJob& job, const WorkerStart& start);

}  // namespace veltrax
