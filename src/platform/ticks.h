// The millisecond tick counter and the local clock, both replaceable so tests
// can wrap the counter past 2^32 or fix today's date.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/local_date_time.h"

namespace veltrax::platform {

// Milliseconds since some fixed moment, wrapping at 2^32 like the system's
// tick counter. Any thread.
uint32_t TickCount();

// The system's own counter, without any test override.
uint32_t SystemTickCount();

// Replaces the counter for tests; an empty function restores the system's.
void SetTickSourceForTests(std::function<uint32_t()> source);

// The local date and time now. Any thread.
LocalDateTime LocalNow();
LocalDateTime SystemLocalNow();
void SetClockSourceForTests(std::function<LocalDateTime()> source);

}  // namespace veltrax::platform
