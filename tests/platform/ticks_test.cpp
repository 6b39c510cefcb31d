#include "platform/ticks.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <time.h>
#endif

#include <atomic>

namespace veltrax::platform {
namespace {

TEST(Ticks, OverrideReplacesTheCounterUntilRestored) {
  std::atomic<uint32_t> now{0xFFFFFFF0u};
  SetTickSourceForTests([&] { return now.load(); });
  const uint32_t start = TickCount();
  EXPECT_EQ(start, 0xFFFFFFF0u);
  now = 0x10;  // past 2^32
  EXPECT_EQ(TickCount(), 0x10u);
  EXPECT_EQ(static_cast<uint32_t>(TickCount() - start), 0x20u);
  SetTickSourceForTests(nullptr);
  const uint32_t system = SystemTickCount();
  EXPECT_LE(static_cast<uint32_t>(TickCount() - system), 1000u);
}

#ifndef _WIN32
TEST(Ticks, SystemCounterIsTheMonotonicClockInMillisecondsModulo2To32) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
  const uint32_t ticks = SystemTickCount();
  EXPECT_LE(static_cast<uint32_t>(ticks - static_cast<uint32_t>(ms)), 1000u);
}
#endif

TEST(Ticks, ClockOverrideFixesTheDateUntilRestored) {
  LocalDateTime fixed;
  fixed.year = 2030, fixed.month = 2, fixed.day = 28, fixed.hour = 23, fixed.minute = 59,
  fixed.second = 58;
  fixed.weekday = 4;
  SetClockSourceForTests([fixed] { return fixed; });
  const LocalDateTime got = LocalNow();
  EXPECT_EQ(got.year, 2030);
  EXPECT_EQ(got.day, 28);
  EXPECT_EQ(got.weekday, 4);
  SetClockSourceForTests(nullptr);
  const LocalDateTime real = LocalNow();
  EXPECT_GE(real.year, 2024);
  EXPECT_TRUE(real.month >= 1 && real.month <= 12);
  EXPECT_TRUE(real.day >= 1 && real.day <= 31);
  EXPECT_TRUE(real.weekday >= 0 && real.weekday <= 6);
  EXPECT_TRUE(real.second >= 0 && real.second <= 59);
}

}  // namespace
}  // namespace veltrax::platform
