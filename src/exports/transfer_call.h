// The course that the four transfer functions share: application folder,
// dialog, language, address files, job start, modal run, result.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "controller/transfer_dialog.h"

namespace veltrax {

// start runs the job start on the new dialog and returns 0 or a start code.
// reads_sell_by_date: the send calls read config.ini's sell-by-date mode.
// Returns the call's result code. Any thread; calls from several threads
// run one after the other (see LibraryCallLock).
// call: the call and its arguments for the job log (never a password).
// env: the call's Env, for the job and every worker it starts.
int32_t RunTransferCall(platform::Env& env, const std::string& call, bool reads_sell_by_date,
                        const std::function<int32_t(TransferDialog&)>& start);

// The dialog of TestShowForm: no job, the current ApplicationPath as it is.
void RunEmptyDialog(platform::Env& env);

// Held by every exported function that uses the library-wide state or runs a
// dialog, for the whole call: a call made while another thread's call runs
// waits for it to end. Recursive, so that a host that calls again from its
// own window messages during the modal run (same thread) is not deadlocked.
std::recursive_mutex& LibraryCallLock();

}  // namespace veltrax
