// What a sync is handed besides the Env: how it runs one job and where its
// words go. main() runs the job through the exported functions with the
// tool's view; a simulated host runs the calls beneath them on its own Env.
#pragma once

#include <functional>
#include <string>

#include "veltrax/call_summary.h"
#include "veltrax/options.h"

namespace veltrax::tool {

struct SyncIo {
  // Runs one job and fills the report; returns the library's result.
  std::function<int(const Command&, CallSummary*)> run_job;
  std::function<void(const std::string&)> out;  // standard output
  std::function<void(const std::string&)> err;  // standard error
};

}  // namespace veltrax::tool
