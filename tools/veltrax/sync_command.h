// `veltrax sync` and `veltrax diff`: each scale is sent only the records of
// a host data file that differ from what it was last known to hold, and
// loses the records the file no longer has; built on the exported send and
// delete calls, with what each scale holds recorded only once it
// acknowledged it.
#pragma once

#include <functional>
#include <string>

#include "veltrax/call_summary.h"
#include "veltrax/options.h"

namespace veltrax::tool {

struct SyncIo {
  // Runs one job through the exported functions with the tool's view and
  // fills the report; returns the library's result.
  std::function<int(const Command&, CallSummary*)> run_job;
  std::function<void(const std::string&)> out;  // standard output
  std::function<void(const std::string&)> err;  // standard error
};

inline constexpr int kExitSyncLocked = 16;

// The exit code (docs/cli.md). The application folder is prepared already.
int RunSync(const Command& command, const SyncIo& io);
int RunDiff(const Command& command, const SyncIo& io);

std::string SyncHelpText(const std::string& command);

}  // namespace veltrax::tool
