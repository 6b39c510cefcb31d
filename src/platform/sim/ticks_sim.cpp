// The tick counter and the local clock in virtual time.
#include "platform/sim/sim_scheduler.h"
#include "platform/ticks.h"

namespace veltrax::platform {
namespace {

// Virtual time starts on this day at 08:00:00.
constexpr int kYear = 2026, kMonth = 12, kDay = 24, kWeekday = 4, kStartHour = 8;

}  // namespace

uint32_t SystemTickCount() {
  const sim::Scheduler* scheduler = sim::ActiveScheduler();
  return scheduler != nullptr ? scheduler->Ticks() : 0;
}

LocalDateTime SystemLocalNow() {
  const sim::Scheduler* scheduler = sim::ActiveScheduler();
  const uint64_t seconds = (scheduler != nullptr ? scheduler->Now() : 0) / 1000;
  LocalDateTime out;
  out.year = kYear;
  out.month = kMonth;
  out.day = kDay;
  out.weekday = kWeekday;
  out.second = static_cast<int>(seconds % 60);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.hour = static_cast<int>((kStartHour + seconds / 3600) % 24);
  return out;
}

}  // namespace veltrax::platform
