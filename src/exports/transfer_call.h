// The transfer calls beneath the exported functions, and the course they
// share: application folder, the job and its dialog, language, address
// files, job start, modal run, result. Each call runs on the Env it is
// handed: the exported functions hand them the system's, a simulated host
// the simulated one. The calls may throw; the exported functions catch.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "controller/job.h"
#include "controller/transfer_dialog.h"
#include "platform/env.h"

namespace veltrax {

int32_t SendCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                 int32_t format, int32_t delete_flag, bool or_delete);
int32_t RecvCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                 int32_t to_no, const char* dest);
int32_t DeleteCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                   int32_t to_no);

// start runs the job start on the call's job and dialog and returns 0 or a
// start code. reads_sell_by_date: the send calls read config.ini's
// sell-by-date mode. Returns the call's result code. Any thread; calls from
// several threads run one after the other (see LibraryCallLock).
// call: the call and its arguments for the job log (never a password).
// env: the call's Env, for the job and every worker it starts.
int32_t RunTransferCall(platform::Env& env, const std::string& call, bool reads_sell_by_date,
                        const std::function<int32_t(Job&, TransferDialog&)>& start);

// The dialog of TestShowForm: no job, the current ApplicationPath as it is.
void RunEmptyDialog(platform::Env& env);

// Held by every exported function that uses the library-wide state or runs a
// dialog, for the whole call: a call made while another thread's call runs
// waits for it to end. Recursive, so that a host that calls again from its
// own window messages during the modal run (same thread) is not deadlocked.
std::recursive_mutex& LibraryCallLock();

}  // namespace veltrax
