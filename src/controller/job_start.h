// Starting a job: rows, frame file and one worker per usable row. Run on the
// dialog's thread after the address files are open; each fills job, draws
// it through dialog, and returns 0 when the job runs or a negative start
// code (the call then returns it at once).
#pragma once

#include <cstdint>
#include <string>

#include "controller/job.h"
#include "controller/transfer_dialog.h"
#include "handoff/worker_thread.h"
#include "platform/env.h"

namespace veltrax {

int32_t StartSend(Job& job, TransferDialog& dialog, const std::string& scale_no_list,
                  int32_t data_type, const std::string& data_file_name, int32_t data_format,
                  int32_t delete_flag);
int32_t StartReceive(Job& job, TransferDialog& dialog, int32_t scale_no, int32_t data_type,
                     int32_t from_no, int32_t to_no, const std::string& dest_file_name);
int32_t StartDelete(Job& job, TransferDialog& dialog, const std::string& scale_no_list,
                    int32_t data_type, int32_t from_no, int32_t to_no);

// What a worker of the kind is started with for job: the worker, the job's
// reporter and its Env. Send-or-delete runs the send worker.
WorkerStart WorkerStartOf(ReportKind kind, Job& job);

}  // namespace veltrax
