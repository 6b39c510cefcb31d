/*
 * Compares the environment's tick count and local time with the system's own clocks.
 */
#include "platform/ticks.h"

#include <gtest/gtest.h>

#include "platform/system_env.h"

#ifndef _WIN32
#include <time.h>
#endif

namespace veltrax::platform {
namespace {

TEST(Ticks, SystemEnvReadsTheSystemCounter) {
  // The reference is read first, so the unsigned difference is the small time passed since, even
  // across a wrap. In the other order it could come out near 2^32.
  const uint32_t system = SystemTickCount();
  EXPECT_LE(static_cast<uint32_t>(SystemEnv().TickCount() - system), 1000u);
}

#ifndef _WIN32
TEST(Ticks, SystemCounterIsTheMonotonicClockInMillisecondsModulo2To32) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
  // Read after the clock, for the same reason; the 64-bit milliseconds are cut to 32 bits only for
  // the comparison.
  const uint32_t ticks = SystemTickCount();
  EXPECT_LE(static_cast<uint32_t>(ticks - static_cast<uint32_t>(ms)), 1000u);
}
#endif

TEST(Ticks, SystemEnvReadsTheLocalClock) {
  const LocalDateTime real = SystemEnv().LocalNow();
  EXPECT_GE(real.year, 2024);
  EXPECT_TRUE(real.month >= 1 && real.month <= 12);
  EXPECT_TRUE(real.day >= 1 && real.day <= 31);
  EXPECT_TRUE(real.weekday >= 0 && real.weekday <= 6);
  EXPECT_TRUE(real.second >= 0 && real.second <= 59);
  const LocalDateTime system = SystemLocalNow();
  EXPECT_LE(system.year - real.year, 1);
}

}  // namespace
}  // namespace veltrax::platform
