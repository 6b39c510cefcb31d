// Thread entry of the send-or-delete worker.
#include "workers/Unit_sendordeletethread.h"

#include "workers/Unit_sendthread.h"

namespace veltrax {

void SendOrDeleteThreadMain(const ScaleJobSlot& slot, JobId job) {
  RunSendThread(slot, job, ReportKind::SendOrDelete);
}

}  // namespace veltrax
