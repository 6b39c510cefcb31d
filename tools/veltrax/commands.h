// Runs one parsed command through the library's exported functions, exactly
// as a host calls them, on the calling (main) thread.
#pragma once

#include "veltrax/options.h"

namespace veltrax::tool {

// The transfer function's result code (0 for the dialog command).
int RunCommand(const Command& command);

// The name a report gives the command ("send", "send-or-delete", ...).
const char* CommandName(const Command& command);

}  // namespace veltrax::tool
