// The one way a worker talks to the dialog: it stores its row's state, hands
// a status text to the dialog's thread and learns whether it must stop. The
// controller hands this function to every worker it starts (a JobReport).
#pragma once

#include <cstdint>

#include "job/job_id.h"
#include "job/worker_report.h"

namespace veltrax {

class TransferDialog;

// Called from worker threads. Returns 1 when the report was applied and the
// worker may go on; 0 (changing nothing) when job is not the current job (its
// call has returned, or another call has begun since), there is no dialog,
// Stop was pressed, or the row is not one of the job's rows. Never waits for
// the dialog's thread.
//   job: the identity of the job that started the worker
//   progress: per-mille of the frames done (shown as a whole percent)
//   start_tick: the Env's TickCount() when the worker started
//   count: records, delete frames or (table 1999 receive) 1024-byte blocks
//   data_type: the receive job's table code (1999 picks the kilobyte texts)
int ReportWorkerState(JobId job, ReportKind kind, int32_t state, int32_t progress, int32_t row,
                      uint32_t start_tick, int32_t count, int32_t data_type);

// A worker's last facts for row (a JobDetail): kept for the row's reason
// when job is the current job and row one of its rows, else dropped. Called
// from worker threads; never waits for the dialog's thread.
void ReportWorkerDetail(JobId job, int32_t row, const char* text);

// The row text of a worker of the kind that failed without a state of its
// own (a thread that could not start, a transfer that failed).
const char16_t* FailedText(ReportKind kind);

// The current job and its dialog, the only one that reports reach. Attach is
// called by a new dialog and gives it a fresh job identity (never kNoJob,
// never the identity of the job before it); Detach ends the job under the
// report lock (only if it is still the current one), so that once it returns
// no report touches the dialog any more.
JobId AttachReportDialog(TransferDialog* dialog);
void DetachReportDialog(TransferDialog* dialog);

}  // namespace veltrax
