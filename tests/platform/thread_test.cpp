/*
 * Checks that the system environment starts real detached threads, contains their exceptions, and
 * sleeps long enough.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/system_env.h"

namespace veltrax::platform {
namespace {

TEST(Thread, BodyRunsOnAnotherThread) {
  std::promise<std::thread::id> ran;
  auto done = ran.get_future();
  ASSERT_TRUE(
      SystemEnv().StartDetachedThread([&ran] { ran.set_value(std::this_thread::get_id()); }));
  // A detached thread cannot be joined, so the future tells when the body ran, and the limit turns
  // a thread that never starts into a failure.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_NE(done.get(), std::this_thread::get_id());
}

TEST(Thread, AnExceptionInTheBodyStaysInsideTheThread) {
  // An exception that left the thread's function would end the whole test program through
  // std::terminate.
  ASSERT_TRUE(SystemEnv().StartDetachedThread([] { throw std::runtime_error("worker failed"); }));
  std::promise<void> next;
  auto done = next.get_future();
  ASSERT_TRUE(SystemEnv().StartDetachedThread([&next] { next.set_value(); }));
  EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST(Sleep, WaitsAtLeastTheGivenTime) {
  const uint32_t start = SystemEnv().TickCount();
  SystemEnv().SleepMs(50);
  EXPECT_GE(static_cast<uint32_t>(SystemEnv().TickCount() - start), 45u);  // tick granularity
}

}  // namespace
}  // namespace veltrax::platform
