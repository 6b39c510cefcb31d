// The delete worker: sends the delete list's frames to one scale; any valid
// reply acknowledges a frame, whatever its status.
#pragma once

#include <cstdint>

#include "controller/job_id.h"
#include "controller/scale_job_slot.h"
#include "workers/worker_report.h"

namespace veltrax {

// Runs the whole delete job of one slot and returns the final WorkerState it
// reported. Blocks the calling thread.
int32_t RunDeleteWorker(const ScaleJobSlot& slot, const WorkerReport& report);

// Thread body: copies the slot first, reports through ReportWorkerState of
// the delete kind for job. Nothing is thrown out of it.
void DeleteThreadMain(const ScaleJobSlot& slot, JobId job);

}  // namespace veltrax
