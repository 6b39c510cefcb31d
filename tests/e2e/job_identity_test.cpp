// Each transfer call is a job of its own: the worker a stopped call leaves
// behind never touches the next call. Two calls in a row on one world in
// virtual time, against simulated scales, so the moment the stale worker
// ends is the same on every run, however loaded the machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "exports/transfer_call.h"
#include "platform/env_wrapper.h"
#include "platform/profile_ini.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "simulation/sim_scale.h"
#include "simulation/sim_view.h"
#include "support/prebuilt_frames.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"
#include "veltrax.h"

namespace veltrax::testing {
namespace {

using platform::sim::kNever;

constexpr uint16_t kPrebuiltTable = 1210;
constexpr uint32_t kStoppedCall = 1;
constexpr uint32_t kNextCall = 2;
// How much later than asked the stopped call's worker wakes from each pause,
// as a thread does on a loaded machine: long enough for it to outlive its
// call and see the next call's first row done.
constexpr uint32_t kLateWakeMs = 4000;

// The stopped call's Env: its workers' pauses end kLateWakeMs late, and the
// moment each of its workers ended is kept. The call's own thread keeps
// its time.
class LateWakingEnv : public platform::EnvWrapper {
 public:
  explicit LateWakingEnv(VirtualWorld& world) : EnvWrapper(world.Env()), world_(world) {}

  void SleepMs(uint32_t milliseconds) override {
    EnvWrapper::SleepMs(in_worker_ ? milliseconds + kLateWakeMs : milliseconds);
  }
  bool StartDetachedThread(std::function<void()> body) override {
    return EnvWrapper::StartDetachedThread([this, body = std::move(body)] {
      in_worker_ = true;
      body();
      std::lock_guard<std::mutex> hold(lock_);
      ended_at_.push_back(world_.Now());
    });
  }
  std::vector<uint64_t> WorkersEndedAt() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ended_at_;
  }

 private:
  // Each task of the world is a thread of its own.
  static thread_local bool in_worker_;
  VirtualWorld& world_;
  mutable std::mutex lock_;
  std::vector<uint64_t> ended_at_;
};
thread_local bool LateWakingEnv::in_worker_ = false;

// The dialog's view of each call: the stopped call's operator presses Stop
// as soon as its dialog runs and closes it at once; the next call's dialog
// ends by itself.
class CallView : public simulation::SimView {
 public:
  CallView(platform::sim::Scheduler& scheduler, uint32_t job)
      : SimView(scheduler, job, job == kStoppedCall ? 0 : kNever) {}
  bool KeepsEndWait() const override { return Job() != kStoppedCall; }
};

class JobIdentity : public ::testing::Test {
 protected:
  // Scale 1 refuses every connect, scale 2 answers at once, scale 3 answers
  // each frame 800 ms late.
  void SetUp() override {
    std::string ini;
    const char* faults[] = {"refuse", nullptr, "late=800"};
    for (int number = 1; number <= 3; ++number) {
      simulation::FaultProfile profile;
      const char* fault = faults[number - 1];
      if (fault != nullptr) {
        ASSERT_TRUE(simulation::AddScaleSimFault(fault, &profile));
      }
      auto scale = std::make_unique<simulation::SimScale>(world_.Scheduler(), world_.Network(),
                                                          number, profile);
      const uint16_t port = world_.NewPort();
      world_.Network().Listen(port, scale.get());
      ini += "[" + std::to_string(number) + "]\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(port) +
             "\r\n";
      scales_[number] = std::move(scale);
    }
    dir_.Write("ScaleAddress.ini", ini);
    dir_.Write("frames.dat", PrebuiltFrames(kPrebuiltTable, 1, 6, 5));
    SetApplicationPath(dir_.Path().c_str());
    platform::SetViewFactory([this]() -> std::shared_ptr<platform::View> {
      auto view = std::make_shared<CallView>(world_.Scheduler(), world_.Scheduler().CurrentTag());
      views_.push_back(view);
      return view;
    });
  }
  void TearDown() override {
    platform::SetViewFactory(nullptr);
    SetApplicationPath("");
  }

  std::string Result(int scale) {
    return platform::Utf16ToUtf8(
        platform::ProfileIni(world_.Env(), dir_.Path16() + u"ScaleAddress.ini")
            .ReadString(platform::Utf8ToUtf16(std::to_string(scale)), u"RESULT", u"<no key>"));
  }

  VirtualWorld world_;
  TempDir dir_;
  std::map<int, std::unique_ptr<simulation::SimScale>> scales_;
  std::vector<std::shared_ptr<CallView>> views_;
};

::testing::AssertionResult StartsWith(const std::u16string& text, const std::u16string& prefix) {
  if (text.compare(0, prefix.size(), prefix) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << platform::Utf16ToUtf8(text) << "\" does not start with \""
         << platform::Utf16ToUtf8(prefix) << "\"";
}

TEST_F(JobIdentity, AStoppedCallsWorkerLeavesTheNextCallAlone) {
  LateWakingEnv stopped_env(world_);
  const std::string frames = dir_.File("frames.dat");
  int32_t stopped = 0, next = 0;
  uint64_t next_began = 0, next_ended = 0;
  world_.Run([&] {
    world_.Scheduler().SetCurrentTag(kStoppedCall);
    stopped = SendCall(stopped_env, "1", kPrebuiltTable, frames.c_str(), 1, 0, false);
    world_.Scheduler().SetCurrentTag(kNextCall);
    next_began = world_.Now();
    next = SendCall(world_.Env(), "2,3", kPrebuiltTable, frames.c_str(), 1, 0, false);
    next_ended = world_.Now();
  });

  EXPECT_EQ(stopped, 99);
  // The stale worker must end while the next call runs, after its first row
  // is done (a stale report before that would be overwritten by the row's
  // own), or the case shows nothing.
  const std::vector<uint64_t> ended = stopped_env.WorkersEndedAt();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_GT(ended[0], scales_[2]->LastActivityAt()) << "the next call's row 1 was done";
  EXPECT_LT(ended[0], next_ended) << "the next call still ran";
  ASSERT_GT(scales_[2]->FirstTryAt(), next_began);

  EXPECT_EQ(next, 0);
  EXPECT_EQ(Result(2), "0");
  EXPECT_EQ(Result(3), "0");
  ASSERT_EQ(views_.size(), 2u);
  const CallView& next_view = *views_[1];
  EXPECT_TRUE(StartsWith(next_view.Cell(3, 1), u"下发成功, 30 条("));
  EXPECT_TRUE(StartsWith(next_view.Cell(3, 2), u"下发成功, 30 条("));
  for (const simulation::PostedText& posted : next_view.Posted()) {
    EXPECT_EQ(posted.job, kNextCall)
        << "row " << posted.row << ": \"" << platform::Utf16ToUtf8(posted.text) << "\"";
  }
  for (int k = 2; k <= 3; ++k) EXPECT_EQ(scales_[k]->Tables().Count(kPrebuiltTable), 30u);
  // The stopped call's row keeps the state it had when Stop was pressed.
  EXPECT_EQ(Result(1), "1");
}

}  // namespace
}  // namespace veltrax::testing
