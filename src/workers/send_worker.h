// The send worker: sends a frame file's frames to one scale, one at a time,
// each waiting for its acknowledgement. The send-or-delete worker is the same
// worker reporting with the deleting texts.
#pragma once

#include <cstdint>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/env.h"

namespace veltrax {

// Runs the whole send job of one slot and returns the final WorkerState it
// reported. Reports go to report only. Blocks the calling thread.
WorkerState RunSendWorker(platform::Env& env, const WorkerJob& job, const WorkerReporter& report);

}  // namespace veltrax
