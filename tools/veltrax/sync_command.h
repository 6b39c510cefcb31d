// `veltrax sync` and `veltrax diff`: each scale is sent only the records of
// a host data file that differ from what it was last known to hold, and
// loses the records the file no longer has; built on the exported send and
// delete calls, with what each scale holds recorded only once it
// acknowledged it. A sync is planned (sync_plan.h), executed
// (sync_execute.h), recorded (sync_record.h, sync_state.h) and reported
// (sync_report.h); everything it asks of the system goes through the Env
// and the SyncIo it is handed.
#pragma once

#include <string>

#include "platform/env.h"
#include "veltrax/options.h"
#include "veltrax/sync_io.h"

namespace veltrax::tool {

inline constexpr int kExitSyncLocked = 16;

// The exit code (docs/cli.md). The application folder is prepared already.
int RunSync(platform::Env& env, const Command& command, const SyncIo& io);
int RunDiff(platform::Env& env, const Command& command, const SyncIo& io);

std::string SyncHelpText(const std::string& command);

}  // namespace veltrax::tool
