// The send worker against a scripted scale, in virtual time: report
// sequences, passed-over and partial blocks, rejections, stop, reconnection
// and login.
#include "workers/send_worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handoff/worker_state.h"
#include "support/temp_dir.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

// Runs the send worker against a scripted scale in virtual time and checks what it reported and
// which frames reached the scale. A frame file is written first, then the job fields point at that
// file and at the scale's port, and the worker runs inside the virtual world until it returns. The
// handler given to the scale decides the reply to a frame from its bytes and its running index,
// and the answer function of the report log decides whether the worker may go on. Assertions then
// read the log and the received frames.
constexpr uint16_t kItems = 1207;

// The 7/7/3 file of 200-byte item records.
std::string SevenSevenThree() {
  // The first two blocks are built from the same arguments and hold the same bytes, so only the
  // third, with 3 records, can be told apart by its content.
  return FrameBlock(kItems, 200, 7) + FrameBlock(kItems, 200, 7) + FrameBlock(kItems, 200, 3);
}

// Changes one byte and keeps the full 1500, so the block that follows still starts on a block
// boundary and can be read as a valid frame.
std::string BadBlock() {
  std::string block = FrameBlock(kItems, 200, 7);
  block[0] = 1;  // no StartMark
  return block;
}

// Ignores the index, so a frame that is sent again would be acknowledged as well.
ScriptedScale::Handler AckAll() {
  return [](const Bytes& frame, size_t) { return std::vector<Bytes>{Reply(CommandOf(frame), 0)}; };
}

// frame_count is what the job claims, independent of the blocks really in file; the cases set the
// two against each other.
struct FileCase {
  const char* name;
  std::string file;
  int32_t frame_count;
  std::vector<Report> reports;
  size_t frames_sent;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SendFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(SendFileCases, ReportsAndSendsTheValidFrames) {
  const FileCase& c = GetParam();
  TempDir dir;
  dir.Write("frames.tmp", c.file);
  VirtualWorld world;
  ScriptedScale scale(world, AckAll());
  ScaleJobFields fields = LanFields(scale.Port());
  fields.frame_count = c.frame_count;
  fields.file_path = dir.File("frames.tmp");
  ReportLog log;

  world.Run([&] { return RunSendWorker(world.Env(), WorkerJob(fields), log.Reporter()); });

  EXPECT_EQ(log.All(), c.reports);
  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), c.frames_sent);
  // Each frame goes out as exactly its Length + 9 bytes; in LAN mode the
  // first thing the scale sees is data, never a login.
  for (const auto& r : got) {
    EXPECT_EQ(CommandOf(r.frame), kItems);
    EXPECT_EQ(r.frame.size(), FrameWireSize(r.frame.data()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SendFileCases,
    ::testing::Values(FileCase{"AllAcknowledged",
                               SevenSevenThree(),
                               3,
                               {{WorkerState::Connecting, 0, 0},
                                {WorkerState::Transferring, 0, 0},
                                {WorkerState::Transferring, 333, 7},
                                {WorkerState::Transferring, 666, 14},
                                {WorkerState::Transferring, 1000, 17},
                                {WorkerState::Done, 1000, 17}},
                               3},
                      FileCase{"FewerFramesThanCounted",
                               SevenSevenThree(),
                               4,
                               {{WorkerState::Connecting, 0, 0},
                                {WorkerState::Transferring, 0, 0},
                                {WorkerState::Transferring, 250, 7},
                                {WorkerState::Transferring, 500, 14},
                                {WorkerState::Transferring, 750, 17},
                                {WorkerState::TransferFailed, 750, 17}},
                               3},
                      FileCase{"BadBlockPassedOver",
                               FrameBlock(kItems, 200, 7) + BadBlock() + FrameBlock(kItems, 200, 3),
                               3,
                               {{WorkerState::Connecting, 0, 0},
                                {WorkerState::Transferring, 0, 0},
                                {WorkerState::Transferring, 333, 7},
                                {WorkerState::Transferring, 666, 10},
                                {WorkerState::TransferFailed, 666, 10}},
                               2},
                      FileCase{"PartialBlockAtTheEnd",
                               FrameBlock(kItems, 200, 7) + FrameBlock(kItems, 200, 7) +
                                   std::string(100, '\2'),
                               3,
                               {{WorkerState::Connecting, 0, 0},
                                {WorkerState::Transferring, 0, 0},
                                {WorkerState::Transferring, 333, 7},
                                {WorkerState::Transferring, 666, 14},
                                {WorkerState::TransferFailed, 666, 14}},
                               2}),
    [](const auto& info) { return std::string(info.param.name); });

class SendWorker : public ::testing::Test {
 protected:
  ScaleJobFields Fields(int port) {
    dir.Write("frames.tmp", SevenSevenThree());
    ScaleJobFields fields = LanFields(port);
    fields.frame_count = 3;
    fields.file_path = dir.File("frames.tmp");
    return fields;
  }
  WorkerState Send(const ScaleJobFields& fields, ReportLog& reports) {
    return world.Run(
        [&] { return RunSendWorker(world.Env(), WorkerJob(fields), reports.Reporter()); });
  }
  WorkerState Send(const ScaleJobFields& fields) { return Send(fields, log); }
  VirtualWorld world;
  TempDir dir;
  ReportLog log;
};

TEST_F(SendWorker, RejectedFrameFailsAtOnce) {
  for (uint8_t status : {1, 2}) {
    ScriptedScale scale(world, [status](const Bytes& frame, size_t index) {
      return std::vector<Bytes>{Reply(CommandOf(frame), index == 1 ? status : 4)};
    });
    ReportLog one;
    EXPECT_EQ(Send(Fields(scale.Port()), one), WorkerState::TransferFailed);
    EXPECT_EQ(one.All().back(), (Report{WorkerState::TransferFailed, 333, 7})) << int(status);
    EXPECT_EQ(scale.Frames().size(), 2u) << "no frame after the rejected one";
  }
}

TEST_F(SendWorker, StopThroughAReportEndsBeforeTheNextBlock) {
  ScriptedScale scale(world, AckAll());
  log.answer = [](const Report& r) { return r.progress == 333 ? 0 : 1; };

  EXPECT_EQ(Send(Fields(scale.Port())), WorkerState::UserStopped);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::Transferring, 333, 7},
                                            {WorkerState::UserStopped, 333, 7}}));
  EXPECT_EQ(scale.Frames().size(), 1u);
}

// A reply names no frame. The first frame's first attempt gets no answer,
// every other frame is answered at once: the answer to the second attempt
// may be the first's, late. Before frame 2 goes out the other answer is
// waited for once (a second) and, none coming, the connection is opened
// anew, so nothing late can acknowledge a later frame. The fault costs its
// time-out, its next attempt and that wait; no later frame pays for it.
TEST_F(SendWorker, AnUnansweredAttemptCostsOnceAndNeverAcknowledgesTheNextFrame) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    if (index == 0) return std::vector<Bytes>{};
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  const uint64_t start = world.Now();

  EXPECT_EQ(Send(Fields(scale.Port())), WorkerState::Done);

  const std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 4u) << "frame 1 twice, frames 2 and 3 once";
  EXPECT_EQ(got[1].frame, got[0].frame);
  EXPECT_NE(got[3].frame, got[2].frame) << "frame 3 (3 records) comes last";
  EXPECT_EQ(got[2].connection, 2) << "a new connection before frame 2";
  EXPECT_EQ(got[3].connection, 2);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 1000, 17}));
  EXPECT_LT(world.Now() - start, 3000u + 1000u + 1000u) << "one time-out and one wait";
}

// Stop is seen while the worker waits for a scale that does not answer, not
// only at its next progress report.
TEST_F(SendWorker, StopIsSeenWithinAboutASecondWhileWaiting) {
  ScriptedScale scale(world, [](const Bytes&, size_t) { return std::vector<Bytes>{}; });
  bool pressed = false;
  log.answer = [&pressed](const Report&) { return pressed ? 0 : 1; };
  world.After(500, [&pressed] { pressed = true; });
  const uint64_t start = world.Now();

  EXPECT_EQ(Send(Fields(scale.Port())), WorkerState::UserStopped);

  EXPECT_LT(world.Now() - start, 2500u);
  EXPECT_EQ(log.All().back(), (Report{WorkerState::UserStopped, 0, 0}));
}

TEST_F(SendWorker, UnopenableFileFailsBeforeAnyConnection) {
  ScriptedScale scale(world, AckAll());
  ScaleJobFields fields = Fields(scale.Port());
  fields.file_path = dir.File("missing.tmp");

  EXPECT_EQ(Send(fields), WorkerState::FileOpenError);

  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::FileOpenError, 0, 0}}));
  EXPECT_EQ(scale.Connections(), 0);
}

// A reply without ReplyMark is no reply. In LAN mode five of them make the
// worker reconnect and start the same frame again.
TEST_F(SendWorker, LanReconnectsAfterFiveAttemptsAndResendsTheFrame) {
  ScriptedScale scale(world, [](const Bytes& frame, size_t index) {
    Bytes ack = Reply(CommandOf(frame), 0);
    if (index >= 1 && index <= 5) ack.erase(ack.begin());  // plain frame, first byte 2
    return std::vector<Bytes>{ack};
  });

  EXPECT_EQ(Send(Fields(scale.Port())), WorkerState::Done);

  std::vector<ScriptedScale::Received> got = scale.Frames();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[5].connection, 1);
  EXPECT_EQ(got[6].connection, 2);
  EXPECT_EQ(got[6].frame, got[1].frame) << "the same frame is started again";
  EXPECT_EQ(log.All().back(), (Report{WorkerState::Done, 1000, 17}));
}

// The budget starts at 5 and each valid reply sets it back to 10.
TEST_F(SendWorker, ReconnectBudgetRunsOut) {
  struct Case {
    size_t acknowledged_first;
    int connections;
  };
  for (Case c : {Case{0, 6}, Case{1, 11}}) {
    ScriptedScale scale(world, [c](const Bytes& frame, size_t index) {
      Bytes ack = Reply(CommandOf(frame), 0);
      if (index >= c.acknowledged_first) ack.erase(ack.begin());
      return std::vector<Bytes>{ack};
    });
    ReportLog one;
    EXPECT_EQ(Send(Fields(scale.Port()), one), WorkerState::TransferFailed);
    EXPECT_EQ(scale.Connections(), c.connections);
    EXPECT_EQ(scale.Frames().size(), c.acknowledged_first + 5u * c.connections);
  }
}

TEST_F(SendWorker, WanLogsInFirstAndNeverReconnects) {
  ScriptedScale relay(world, [](const Bytes& frame, size_t) {
    if (CommandOf(frame) == kLoginCommand) return std::vector<Bytes>{LoginAnswer(3)};
    Bytes plain = Reply(CommandOf(frame), 0);
    plain.erase(plain.begin());
    return std::vector<Bytes>{plain};
  });
  ScaleJobFields fields = Fields(relay.Port());
  fields.route = RelayAt(relay.Port(), 4711, "  secret ");

  EXPECT_EQ(Send(fields), WorkerState::TransferFailed);

  std::vector<ScriptedScale::Received> got = relay.Frames();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].frame.size(), 41u);
  EXPECT_EQ(CommandOf(got[0].frame), kLoginCommand);
  EXPECT_EQ(GetU32Le(got[0].frame.data() + 15), 4711u);
  EXPECT_EQ(std::string(got[0].frame.begin() + 19, got[0].frame.begin() + 31),
            std::string("secret\0\0\0\0\0\0", 12));
  for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(CommandOf(got[i].frame), kItems);
  EXPECT_EQ(relay.Connections(), 1);
  EXPECT_EQ(log.All(), (std::vector<Report>{{WorkerState::Connecting, 0, 0},
                                            {WorkerState::Transferring, 0, 0},
                                            {WorkerState::TransferFailed, 0, 0}}));
}

}  // namespace
}  // namespace veltrax::testing
