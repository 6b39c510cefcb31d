// A local clock that stands at one moment, for tests of dates: the system's
// side with the clock fixed.
#pragma once

#include "platform/env_wrapper.h"
#include "platform/system_env.h"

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

}  // namespace veltrax::testing
