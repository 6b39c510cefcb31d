// The millisecond tick counter and the local clock, both replaceable so tests
// can wrap the counter past 2^32 or fix today's date.
#pragma once

#include <cstdint>
#include <functional>

namespace veltrax::platform {

// Milliseconds since some fixed moment, wrapping at 2^32 like the system's
// tick counter. Any thread.
uint32_t TickCount();

// The system's own counter, without any test override.
uint32_t SystemTickCount();

// Replaces the counter for tests; an empty function restores the system's.
void SetTickSourceForTests(std::function<uint32_t()> source);

struct LocalDateTime {
  int year = 0;     // e.g. 2026
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..59
  int weekday = 0;  // 0 Sunday .. 6 Saturday
};

// The local date and time now. Any thread.
LocalDateTime LocalNow();
LocalDateTime SystemLocalNow();
void SetClockSourceForTests(std::function<LocalDateTime()> source);

}  // namespace veltrax::platform
