// Calls from two host threads run one after the other, each a job of its
// own: real threads, as the library's call lock is a real lock, against
// scale-sim's scales. (A stopped call's worker and the next call are tested
// in virtual time, in tests/e2e/job_identity_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "e2e/scale_sim/table_jobs.h"

namespace veltrax::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kPrebuiltTable = 1210;

class JobIdentity : public TableJobs {};

// Two host threads call at once, each to its own scale. Both calls return
// with their own results, one after the other: each job ends with the
// dialog's 2.5 s close-down, so two that overlapped would end sooner.
TEST_F(JobIdentity, CallsFromTwoThreadsRunOneAfterTheOther) {
  StartScales(2);
  dir_.Write("frames.dat", PrebuiltFrames(kPrebuiltTable, 1, 3, 4));
  const std::string file = dir_.File("frames.dat");

  const Clock::time_point start = Clock::now();
  std::promise<int32_t> first_result;
  std::promise<int32_t> second_result;
  std::future<int32_t> first = first_result.get_future();
  std::future<int32_t> second = second_result.get_future();
  std::thread a(
      [&] { first_result.set_value(SendDataToScale("1", kPrebuiltTable, file.c_str(), 1)); });
  std::thread b(
      [&] { second_result.set_value(SendDataToScale("2", kPrebuiltTable, file.c_str(), 1)); });
  const bool both = first.wait_for(seconds(30)) == std::future_status::ready &&
                    second.wait_for(seconds(30)) == std::future_status::ready;
  if (!both) {
    // A call that never returns cannot be joined; the case has failed.
    a.detach();
    b.detach();
    FAIL() << "a call did not return";
  }
  a.join();
  b.join();
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(second.get(), 0);
  EXPECT_GE(Clock::now() - start, milliseconds(2 * 2500));
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(Result(k), "0") << "scale " << k;
    EXPECT_EQ(sim_.ScaleTables(k).Count(kPrebuiltTable), 12u) << "scale " << k;
  }
}

}  // namespace
}  // namespace veltrax::testing
