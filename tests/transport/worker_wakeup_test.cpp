// A send worker waiting on a scale that never answers, over the system's
// own sockets and its own stop signal: the wait ends when Stop is raised,
// and nothing wakes it before.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "handoff/worker_state.h"
#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "support/loopback_peer.h"
#include "support/temp_dir.h"
#include "workers/send_worker.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

// The system's side with its stop signal, counting the waits for a reply.
class ReplyWaitCountingEnv : public platform::EnvWrapper {
 public:
  ReplyWaitCountingEnv() : EnvWrapper(platform::SystemEnv()) {}
  int WaitReadable(platform::SocketHandle socket, uint32_t milliseconds) override {
    // A look at what already came before a message goes out waits for nothing.
    if (milliseconds > 0) ++waits;
    return Target().WaitReadable(socket, milliseconds);
  }
  std::shared_ptr<platform::StopSignal> CreateStopSignal() override {
    return Target().CreateStopSignal();
  }
  int WaitReadableOrStop(platform::SocketHandle socket, const platform::StopSignal* stop,
                         uint32_t milliseconds) override {
    ++waits;
    return Target().WaitReadableOrStop(socket, stop, milliseconds);
  }
  int WaitWritableOrStop(platform::SocketHandle socket, const platform::StopSignal* stop,
                         uint32_t milliseconds) override {
    return Target().WaitWritableOrStop(socket, stop, milliseconds);
  }
  std::atomic<int> waits{0};
};

using Clock = std::chrono::steady_clock;

int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The send's reply time-out is 3 s; Stop comes 2 s into the first wait.
TEST(WorkerWakeUp, AWorkerWaitingOnASilentScaleWakesOnceForStopAtOnce) {
  // The scale reads what comes and never answers, until the worker closes.
  std::atomic<size_t> bytes_read{0};
  LoopbackPeer scale([&](PeerLink& link) { bytes_read += link.Receive(1 << 16, 10000).size(); });
  TempDir dir;
  dir.Write("frames.tmp", FrameBlock(1207, 200, 7));
  ScaleJobFields fields = LanFields(scale.Port());
  fields.frame_count = 1;
  fields.file_path = dir.File("frames.tmp");
  ReplyWaitCountingEnv env;
  const std::shared_ptr<platform::StopSignal> stop = env.CreateStopSignal();
  ReportLog log;
  Clock::time_point raised;
  std::thread operator_([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    raised = Clock::now();
    stop->Raise();
  });

  const WorkerState state = RunSendWorker(env, WorkerJob(fields, stop), log.Reporter());
  const Clock::time_point ended = Clock::now();
  operator_.join();

  EXPECT_EQ(state, WorkerState::UserStopped);
  EXPECT_LT(MsBetween(raised, ended), 500) << "Stop is seen when it is raised";
  EXPECT_EQ(env.waits.load(), 1)
      << "one wait for the reply; waking once a second makes 3, ten times a second 20";
  ASSERT_TRUE(scale.WaitFinished(1));
  EXPECT_EQ(scale.Accepted(), 1);
  // One frame of seven 200-byte records, not sent again.
  EXPECT_GT(bytes_read.load(), 7u * 200u);
  EXPECT_LT(bytes_read.load(), 2u * 7u * 200u);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::UserStopped, 0, 0}));
}

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
