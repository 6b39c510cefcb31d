// The system's tick counter and local clock.
#include <windows.h>

#include "platform/ticks.h"

namespace veltrax::platform {

// Milliseconds in 32 bits wrap after about 49.7 days; unsigned subtraction still gives the
// interval: 5 - 4294967290 is 11.
uint32_t SystemTickCount() { return GetTickCount(); }

LocalDateTime SystemLocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LocalDateTime out;
  out.year = now.wYear;
  out.month = now.wMonth;
  out.day = now.wDay;
  out.hour = now.wHour;
  out.minute = now.wMinute;
  out.second = now.wSecond;
  // Sunday is 0, Saturday 6.
  out.weekday = now.wDayOfWeek;
  return out;
}

}  // namespace veltrax::platform
