// Starting a job: rows, frame file and one worker per usable row. Run on the
// dialog's thread after the address files are open; each returns 0 when the
// job runs or a negative start code (the call then returns it at once).
#pragma once

#include <cstdint>
#include <string>

#include "controller/transfer_dialog.h"
#include "job/worker_thread.h"
#include "platform/env.h"

namespace veltrax {

int32_t StartSend(TransferDialog& dialog, const std::string& scale_no_list, int32_t data_type,
                  const std::string& data_file_name, int32_t data_format, int32_t delete_flag);
int32_t StartReceive(TransferDialog& dialog, int32_t scale_no, int32_t data_type, int32_t from_no,
                     int32_t to_no, const std::string& dest_file_name);
int32_t StartDelete(TransferDialog& dialog, const std::string& scale_no_list, int32_t data_type,
                    int32_t from_no, int32_t to_no);

// What a worker of the kind is started with for job: the worker, and
// ReportWorkerState as its report function. Send-or-delete runs the send
// worker. Any thread.
WorkerStart WorkerStartOf(platform::Env& env, ReportKind kind, JobId job);

}  // namespace veltrax
