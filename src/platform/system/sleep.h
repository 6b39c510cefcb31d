// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// Blocking pause of the calling thread.
#pragma once

#include <cstdint>

namespace veltrax::platform {

void SleepMs(uint32_t milliseconds);

}  // namespace veltrax::platform
