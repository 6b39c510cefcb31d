// Fixes the local clock for one test and gives the system's back after it.
#pragma once

#include "platform/ticks.h"

namespace veltrax::testing {

class ClockGuard {
 public:
  ClockGuard(int year, int month, int day, int hour, int minute, int second) {
    platform::LocalDateTime fixed;
    fixed.year = year, fixed.month = month, fixed.day = day;
    fixed.hour = hour, fixed.minute = minute, fixed.second = second;
    platform::SetClockSourceForTests([fixed] { return fixed; });
  }
  ~ClockGuard() { platform::SetClockSourceForTests(nullptr); }
  ClockGuard(const ClockGuard&) = delete;
  ClockGuard& operator=(const ClockGuard&) = delete;
};

}  // namespace veltrax::testing
