// Each transfer call is a job of its own: the workers a stopped call leaves
// behind never touch the next call, and calls from two host threads run one
// after the other. Through the exported functions, against simulated scales.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "e2e/scale_sim/table_jobs.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kPrebuiltTable = 1210;

class JobIdentity : public TableJobs {};

// Call 1 goes to a scale that refuses every connect: its worker needs about
// 2.7 s of connect tries before it reports ConnectError. Stop is pressed at
// once and call 2 starts right away, to a fast scale (row 1, done within a
// second) and a slow one (row 2, about 5 s). The stale worker's report falls
// while call 2 still runs and its row 1 is already done.
TEST_F(JobIdentity, AStoppedCallsWorkerLeavesTheNextCallAlone) {
  sim::Faults refuse;
  refuse.refuse = true;
  sim::Faults slow;
  slow.late_ms = 800;
  StartScales(3, {refuse, sim::Faults{}, slow});
  dir_.Write("frames.dat", PrebuiltFrames(kPrebuiltTable, 1, 6, 5));
  ScopedRecorder recorder;

  std::thread presser([&] {
    // Stop as soon as call 1 runs, then close it with the button it leaves.
    ASSERT_TRUE(WaitUntil([&] { return recorder->InModalRun(); }));
    recorder->PressButton();
    ASSERT_TRUE(WaitUntil([&] {
      const auto captions = recorder->CaptionHistory();
      return !captions.empty() && captions.back() == u"完成";
    }));
    recorder->PressButton();
  });
  const Clock::time_point first_call = Clock::now();
  EXPECT_EQ(SendDataToScale("1", kPrebuiltTable, dir_.File("frames.dat").c_str(), 1), 99);
  presser.join();
  ASSERT_LT(Clock::now() - first_call, milliseconds(2500))
      << "call 1 must end before its worker gives up, or the case shows nothing";

  const Clock::time_point second_call = Clock::now();
  EXPECT_EQ(SendDataToScale("2,3", kPrebuiltTable, dir_.File("frames.dat").c_str(), 1), 0);
  EXPECT_GT(Clock::now() - second_call, seconds(3)) << "the stale report fell after call 2";
  EXPECT_EQ(Result(2), "0");
  EXPECT_EQ(Result(3), "0");
  EXPECT_TRUE(StartsWith(recorder->Cell(3, 1), u"下发成功, 30 条("));
  EXPECT_TRUE(StartsWith(recorder->Cell(3, 2), u"下发成功, 30 条("));
  for (int k = 2; k <= 3; ++k) EXPECT_EQ(sim_.ScaleTables(k).Count(kPrebuiltTable), 30u);
  // Call 1's row keeps the state it had when Stop was pressed.
  EXPECT_EQ(Result(1), "1");
}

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
