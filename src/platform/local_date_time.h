// A local date and time as the scales' clock and the converters read it.
#pragma once

namespace veltrax::platform {

struct LocalDateTime {
  int year = 0;     // e.g. 2026
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..59
  int weekday = 0;  // 0 Sunday .. 6 Saturday
};

}  // namespace veltrax::platform
