// A local clock that stands at one moment, for tests of dates: as an Env
// (the system's side with the clock fixed) for code that is handed one, and
// as a guard over the whole process for tests that go through the exported
// functions, which take the system's side.
#pragma once

#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "platform/ticks.h"

namespace veltrax::testing {

inline platform::LocalDateTime Moment(int year, int month, int day, int hour, int minute,
                                      int second) {
  platform::LocalDateTime at;
  at.year = year, at.month = month, at.day = day;
  at.hour = hour, at.minute = minute, at.second = second;
  return at;
}

class FixedClockEnv : public platform::EnvWrapper {
 public:
  explicit FixedClockEnv(const platform::LocalDateTime& now,
                         platform::Env& target = platform::SystemEnv())
      : EnvWrapper(target), now_(now) {}
  FixedClockEnv(int year, int month, int day, int hour, int minute, int second)
      : FixedClockEnv(Moment(year, month, day, hour, minute, second)) {}

  platform::LocalDateTime LocalNow() override { return now_; }
  const platform::LocalDateTime& Now() const { return now_; }

 private:
  platform::LocalDateTime now_;
};

class ClockGuard {
 public:
  ClockGuard(int year, int month, int day, int hour, int minute, int second) {
    const platform::LocalDateTime fixed = Moment(year, month, day, hour, minute, second);
    platform::SetClockSourceForTests([fixed] { return fixed; });
  }
  ~ClockGuard() { platform::SetClockSourceForTests(nullptr); }
  ClockGuard(const ClockGuard&) = delete;
  ClockGuard& operator=(const ClockGuard&) = delete;
};

}  // namespace veltrax::testing
