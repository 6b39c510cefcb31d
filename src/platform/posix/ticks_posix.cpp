// The monotonic clock as a 32-bit millisecond counter, and the local clock.
#include <time.h>

#include "platform/ticks.h"

namespace veltrax::platform {

uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Truncated to 32 bits so it wraps every 49.7 days like the Windows counter.
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

namespace {

// The converter asks for the time once per date field of every line, and
// turning seconds into the local calendar takes the C library's time-zone
// lock; each thread keeps the last second it turned.
struct LastSecond {
  time_t second = -1;
  LocalDateTime local;
};
thread_local LastSecond last_second;

LocalDateTime ToLocal(time_t now) {
  tm local{};
  localtime_r(&now, &local);
  LocalDateTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  // A leap second reads as 60; the scale's clock has no such second.
  out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  out.weekday = local.tm_wday;
  return out;
}

}  // namespace

LocalDateTime SystemLocalNow() {
  const time_t now = time(nullptr);
  if (now != last_second.second) {
    last_second.local = ToLocal(now);
    last_second.second = now;
  }
  return last_second.local;
}

}  // namespace veltrax::platform
