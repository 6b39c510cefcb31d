// The delete worker: sends the delete list's frames to one scale; any valid
// reply acknowledges a frame, whatever its status.
#pragma once

#include <cstdint>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/env.h"

namespace veltrax {

// Runs the whole delete job of one slot and returns the final WorkerState it
// reported. Blocks the calling thread.
WorkerState RunDeleteWorker(platform::Env& env, const WorkerJob& job, const WorkerReporter& report);

}  // namespace veltrax
