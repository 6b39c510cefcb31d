// The send worker: sends a frame file's frames to one scale, one at a time,
// each waiting for its acknowledgement. The send-or-delete worker is the same
// worker reporting with the deleting texts.
#pragma once

#include <cstdint>

#include "controller/report_worker_state.h"
#include "controller/scale_job_slot.h"
#include "workers/worker_report.h"

namespace veltrax {

// Runs the whole send job of one slot and returns the final WorkerState it
// reported. Reports go to report only. Blocks the calling thread.
int32_t RunSendWorker(const ScaleJobSlot& slot, const WorkerReport& report);

// Thread body of a send or send-or-delete worker: copies the slot first, then
// runs the worker reporting through ReportWorkerState of the given kind for
// job. Nothing is thrown out of it.
void RunSendThread(const ScaleJobSlot& slot, JobId job, ReportKind kind);

void SendThreadMain(const ScaleJobSlot& slot, JobId job);

}  // namespace veltrax
