// The system's millisecond tick counter and local clock (posix/ and win32/).
// Code below the exports reads them through its Env; only the system's Env
// calls these.
#pragma once

#include <cstdint>

#include "platform/local_date_time.h"

namespace veltrax::platform {

// Milliseconds since some fixed moment, wrapping at 2^32 like the system's
// tick counter. Any thread.
uint32_t SystemTickCount();

// The local date and time now. Any thread.
LocalDateTime SystemLocalNow();

}  // namespace veltrax::platform
