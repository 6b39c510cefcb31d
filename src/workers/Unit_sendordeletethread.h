// The send-or-delete worker: the send worker with the deleting report texts;
// what it deletes is decided by the operation codes in its frame file.
#pragma once

#include "controller/job_id.h"
#include "controller/scale_job_slot.h"

namespace veltrax {

void SendOrDeleteThreadMain(const ScaleJobSlot& slot, JobId job);

}  // namespace veltrax
