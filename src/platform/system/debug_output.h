// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// One line for whoever watches the library from outside the host's own
// screens: a warning that changes nothing of a call's course but that the
// operator should know (results that were not recorded, a settings file
// that cannot be read as meant, a job log that cannot be written). POSIX:
// standard error, as hosts there have no debugger channel; Windows: the
// system's debug output (OutputDebugString), which debuggers and log viewers
// show and which costs nothing when no one listens.
#pragma once

#include <string>

namespace veltrax::platform {

// text: one line of UTF-8 without its line end. Any thread.
void WriteDebugLine(const std::string& text);

}  // namespace veltrax::platform
