// Why a job did not start, for a transfer that ended with -1 before any
// row ran: the tool reads the same ScaleAddress.ini keys the job start read
// and names the file, the sections and the scale at fault.
#pragma once

#include <string>

#include "veltrax/options.h"

namespace veltrax::tool {

// Empty when the settings show nothing wrong.
std::string StartRefusalReason(const Command& command);

}  // namespace veltrax::tool
