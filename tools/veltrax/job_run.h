// One job run through the library's exported functions, exactly as a host
// runs it, with the terminal view drawing the dialog; then what the tool says
// of it. A receive gathers its lines in tmp/ first, so that OUT is replaced
// only by a receive that succeeded.
#pragma once

#include "platform/env.h"
#include "veltrax/call_summary.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// Runs the command's job and prints its outcome; returns the library's
// result. The application folder is prepared already. With handed, the
// report goes there instead of being printed (the call's warnings are
// printed still). The received file and the settings are env's.
int RunJob(platform::Env& env, Command command, CallSummary* handed = nullptr);

}  // namespace veltrax::tool
