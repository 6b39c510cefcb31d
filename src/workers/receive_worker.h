// The receive worker: walks one table on one scale, a record (or a 1024-byte
// block for table 1999) per request, and writes what comes back to the
// caller's file.
#pragma once

#include <cstdint>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/env.h"
#include "records/table_catalog.h"

namespace veltrax {

// Runs the whole receive job and returns the final WorkerState it reported.
// Lines come from the writer of the job's table entry, or from the writer
// given (a test's; nullptr: the records give no line). Blocks the calling
// thread.
WorkerState RunReceiveWorker(platform::Env& env, const WorkerJob& job,
                             const WorkerReporter& report);
WorkerState RunReceiveWorker(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
                             records::LineWriter writer);

}  // namespace veltrax
