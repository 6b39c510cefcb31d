// Why a job did not start, for a transfer that ended with -1 before any
// row ran: the tool reads the same ScaleAddress.ini keys the job start read
// and names the file, the sections and the scale at fault.
#pragma once

#include <string>

#include "platform/env.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// Empty when the settings show nothing wrong. The books are read through env.
std::string StartRefusalReason(platform::Env& env, const Command& command);

}  // namespace veltrax::tool
