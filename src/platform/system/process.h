// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// Processes by their system identifier: this process's, and whether another
// still runs. The job start uses them to tell the frame files of a process
// that has ended (killed, crashed) from those of one still at work.
#pragma once

#include <cstdint>

namespace veltrax::platform {

uint32_t CurrentProcessId();

// True when a process with this identifier runs now, also one this process
// may not signal or open (another user's). An identifier that names no
// process gives false. A process that has ended may have handed its
// identifier on, so true proves nothing of the file's owner; false proves
// it is gone.
bool ProcessIsRunning(uint32_t id);

}  // namespace veltrax::platform
