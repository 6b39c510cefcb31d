// The delete worker against a scripted scale, in virtual time.
#include "workers/delete_worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handoff/worker_state.h"
#include "support/temp_dir.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;

class DeleteWorker : public ::testing::Test {
 protected:
  // A delete list of one-record OpDelete frames.
  ScaleJobFields Fields(int port, int frames, int32_t frame_count) {
    std::string file;
    for (int i = 0; i < frames; ++i) file += FrameBlock(kItems, 4, 1, OpDelete);
    dir.Write("delete.tmp", file);
    ScaleJobFields fields = LanFields(port);
    fields.frame_count = frame_count;
    fields.file_path = dir.File("delete.tmp");
    return fields;
  }
  WorkerState Delete(const ScaleJobFields& fields, ReportLog& reports) {
    return world.Run(
        [&] { return RunDeleteWorker(world.Env(), WorkerJob(fields), reports.Reporter()); });
  }
  WorkerState Delete(const ScaleJobFields& fields) { return Delete(fields, log); }
  VirtualWorld world;
  TempDir dir;
  ReportLog log;
};

// The first order's first attempt gets no answer; every other frame is
// answered at once. The answer to the second attempt may be the first's,
// late, and a bare acknowledgement names no order: before order 2 goes out
// the other answer is waited for once and, none coming, the connection is
// opened anew, so that nothing late can acknowledge a later order. The
// fault costs one attempt and one wait; no later order pays for it.
TEST_F(DeleteWorker, AnUnansweredAttemptCostsOnceAndNeverAcknowledgesTheNextOrder) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    if (index == 0) return std::vector<Bytes>{};
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  const uint64_t start = world.Now();

  EXPECT_EQ(Delete(Fields(scale.Port(), 3, 3)), WorkerState::Done);

  EXPECT_EQ(scale.Frames().size(), 4u) << "the first order twice, the others once";
  EXPECT_EQ(scale.Connections(), 2) << "a new connection before order 2";
  EXPECT_EQ(scale.Frames()[2].connection, 2);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 0, 3}));
  EXPECT_LT(world.Now() - start, 2000u) << "one time-out, one wait, no more";
}

// Every valid reply acknowledges, a refusing status included.
TEST_F(DeleteWorker, CountsEveryAnsweredFrame) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    return std::vector<Bytes>{Reply(CommandOf(frame), index == 2 || index == 7 ? 2 : 1)};
  });

  EXPECT_EQ(Delete(Fields(scale.Port(), 12, 12)), WorkerState::Done);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::Transferring, 0, 5},
                                            {WorkerState::Transferring, 0, 10},
                                            {WorkerState::Done, 0, 12}}));
  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(OperationOf(got[0].frame), kOperationBase + OpDelete);
}

TEST_F(DeleteWorker, OtherNumberOfFramesThanCountedFails) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });

  EXPECT_EQ(Delete(Fields(scale.Port(), 3, 2)), WorkerState::TransferFailed);

  EXPECT_EQ(scale.Frames().size(), 3u);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::TransferFailed, 0, 3}));
}

TEST_F(DeleteWorker, SilentScaleFailsAfterThreeAttempts) {
  ScriptedScale scale(world, [](const Bytes&, size_t) { return std::vector<Bytes>{}; });

  EXPECT_EQ(Delete(Fields(scale.Port(), 4, 4)), WorkerState::TransferFailed);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::TransferFailed, 0, 0}}));
  EXPECT_EQ(scale.Frames().size(), 3u);
  EXPECT_EQ(scale.Connections(), 1) << "no reconnection";
}

TEST_F(DeleteWorker, StopSeenAtTheFifthFrameReport) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  log.answer = [](const Report& r) { return r.count >= 7 ? 0 : 1; };

  EXPECT_EQ(Delete(Fields(scale.Port(), 12, 12)), WorkerState::UserStopped);

  EXPECT_EQ(log.All().back(), (Report{WorkerState::UserStopped, 0, 10}));
  EXPECT_EQ(scale.Frames().size(), 10u);
}

TEST_F(DeleteWorker, WanLoginRefusalIsTheFinalState) {
  struct Case {
    int32_t login_result;
    WorkerState final_state;
  };
  for (Case c : {Case{4, WorkerState::NotRegistered}, Case{5, WorkerState::WrongPassword}}) {
    ScriptedScale relay(world, [c](const Bytes&, size_t) {
      return std::vector<Bytes>{LoginAnswer(c.login_result)};
    });
    ScaleJobFields fields = Fields(relay.Port(), 2, 2);
    fields.route = RelayAt(relay.Port());
    ReportLog one;

    EXPECT_EQ(Delete(fields, one), c.final_state);

    EXPECT_EQ(one.All(),
              (std::vector<Report>{{WorkerState::Connecting, 0, 0}, {c.final_state, 0, 0}}));
    std::vector<ScriptedScale::Received> got = relay.Frames();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(CommandOf(got[0].frame), kLoginCommand);
  }
}

// Failures before the transfer end the worker with their own state; the
// frame file has no say.
TEST_F(DeleteWorker, ConnectionFailuresAreTheFinalState) {
  // No scale listens on the port: every connect is refused.
  ScaleJobFields lan = Fields(world.NewPort(), 1, 1);
  ScaleJobFields wan = lan;
  wan.route = RelayAt(lan.route->Port(), 0, "", "no-such-relay.invalid");
  struct Case {
    ScaleJobFields fields;
    WorkerState final_state;
  };
  for (const Case& c :
       {Case{lan, WorkerState::ConnectError}, Case{wan, WorkerState::HostLookupFailed}}) {
    ReportLog one;
    EXPECT_EQ(Delete(c.fields, one), c.final_state);
    EXPECT_EQ(one.All(),
              (std::vector<Report>{{WorkerState::Connecting, 0, 0}, {c.final_state, 0, 0}}));
  }
}

}  // namespace
}  // namespace veltrax::testing
