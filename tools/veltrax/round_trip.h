// copy, backup and restore: tables received from one scale as host data
// files and sent to others, directly (copy) or through a folder of files
// (backup, then restore). Each step is a job of its own, with its view.
#pragma once

#include "platform/env.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// Runs the command's steps; returns the library's result of the first
// receive that failed (nothing is sent then), else the first failed send's,
// else VELTRAX_OK. The application folder is prepared already, and so is a
// backup's folder.
int RunRoundTrip(platform::Env& env, const Command& command);

}  // namespace veltrax::tool
