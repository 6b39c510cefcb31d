// The thread entry every worker runs in: what the controller gives a worker
// when it starts it, and the body that binds the worker's report and keeps
// every exception inside the thread.
#pragma once

#include <cstdint>
#include <memory>

#include "handoff/reporter.h"
#include "handoff/worker_detail.h"
#include "handoff/worker_job.h"
#include "platform/env.h"

namespace veltrax {

// A worker's whole job; returns the final WorkerState it reported. Every
// tick, sleep, socket and file of the worker goes through env.
using WorkerRun = WorkerState (*)(platform::Env& env, const WorkerJob& job,
                                  const WorkerReporter& report);

// What the controller hands every worker of a job.
struct WorkerStart {
  ReportKind kind = ReportKind::Send;
  // The job's reporter; the worker keeps it alive while it runs. Null: every
  // report tells the worker to stop.
  std::shared_ptr<Reporter> reporter;
  WorkerRun run = nullptr;       // the worker
  platform::Env* env = nullptr;  // the call's Env; it outlives every worker
};

// Thread body: takes the start tick from start.env, binds start.reporter to
// the job's row and table code (its notes too) and runs start.run on
// *start.env. A start the controller did not fill runs nothing. Nothing is
// thrown out of it.
void RunWorkerThread(const WorkerJob& job, const WorkerStart& start);

}  // namespace veltrax
