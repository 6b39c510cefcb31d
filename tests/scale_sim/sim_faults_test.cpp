// Faults of the simulated scale and relay, switched while it runs.
#include <chrono>
#include <thread>

#include "platform/system_env.h"
#include "protocol/reply.h"
#include "scale_sim/sim_fixture.h"
#include "scale_sim/support/port_probe.h"
#include "support/frame_push.h"
#include "support/recorder_view.h"
#include "transport/tcp_client.h"

namespace veltrax::testing {
namespace {

using Clock = std::chrono::steady_clock;

class SimFaultsTest : public SimTest {
 protected:
  void SetUp() override {
    StartSim({{1001, "secret"}});
    ConnectScale();
    Tables().Put(1204, NumberedRecord(52, 3, 0x33));
    Tables().Put(1204, NumberedRecord(52, 8, 0x88));
  }
  Bytes ReadFrame(uint32_t n) { return MakeFrame(1204, OpReadRecord, 4, Le32(n)); }
  Bytes WriteFrame(uint32_t n) { return MakeFrame(1204, OpWrite, 52, NumberedRecord(52, n, 0x44)); }
};

TEST_F(SimFaultsTest, SilentNeverAnswersUntilSwitchedOff) {
  SetFault("silent");
  ASSERT_TRUE(client_.Send(WriteFrame(20)));
  EXPECT_TRUE(client_.ReceiveFor(300).empty());
  // The frame did arrive and was counted; it is neither answered nor stored. Without this check a
  // frame lost on the way would look the same.
  EXPECT_EQ(Scale().GetCounters().frames, 1u);
  EXPECT_FALSE(Tables().Record(1204, 20).has_value());
  // Default faults clear the earlier ones on the running scale, and the read goes over the
  // connection that was silent before.
  Scale().SetFaults({});
  EXPECT_TRUE(Read(1204, 0).ok);
}

TEST_F(SimFaultsTest, LateAnswersAfterTheDelay) {
  SetFault("late=300");
  const auto start = Clock::now();
  ASSERT_TRUE(client_.Send(ReadFrame(0)));
  // Half the delay has passed here, so an answer now would be early. The lower bound further down
  // is 290 and not 300, which leaves 10 ms for timer differences.
  EXPECT_TRUE(client_.ReceiveFor(150).empty());
  const Reply r = ParseReply(client_.ReceiveOne(), false);
  EXPECT_TRUE(r.ok);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
}

// A late scale stores a frame only when it gets to it; what it had not got to
// when the connection dropped is lost, as on a real scale.
TEST_F(SimFaultsTest, LateStoresOnlyWhatItGotToBeforeTheConnectionDropped) {
  SetFault("late=300");
  // Both writes are sent before any answer is read, so 41 waits behind 40 and its own delay has
  // not run out when the answer to 40 arrives.
  ASSERT_TRUE(client_.Send(WriteFrame(40)));
  ASSERT_TRUE(client_.Send(WriteFrame(41)));
  EXPECT_FALSE(Tables().Record(1204, 40).has_value()) << "stored only after the delay";
  EXPECT_TRUE(ParseReply(client_.ReceiveOne(), false).ok);
  EXPECT_TRUE(Tables().Record(1204, 40).has_value());
  client_.Close();
  // Twice the delay: had the scale kept working on frame 41 after the close, the record would be
  // in the table by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(Tables().Record(1204, 41).has_value());
}

TEST_F(SimFaultsTest, StaleEverAnswersEveryReadBelowTheRequest) {
  SetFault("stale-ever");
  // Three equal requests show that asking again does not help, unlike with "stale", where the
  // second request gets the right record.
  for (int again = 0; again < 3; ++again) {
    const Reply r = Read(1204, 5);
    ASSERT_TRUE(r.ok);
    // The table has no record 4; the answer carries the requested number less one, 5 - 1 = 4.
    EXPECT_EQ(NumberOf(r.record), 4u);
  }
  EXPECT_EQ(NumberOf(Read(1204, 0).record), 3u) << "nothing lies below 0";
}

TEST_F(SimFaultsTest, RepeatAnswersEveryReadWithTheFirstRecord) {
  SetFault("repeat");
  // Without the fault 5 to 8 would give record 8 and anything above 8 no record at all, so equal
  // answers for these numbers can only come from the fault.
  for (uint32_t n : {0u, 4u, 9u, 1000u})
    EXPECT_EQ(Read(1204, n).record, NumberedRecord(52, 3, 0x33));
  EXPECT_TRUE(client_.Exchange(WriteFrame(50)).ok) << "writes go on as usual";
  EXPECT_TRUE(Tables().Record(1204, 50).has_value());
}

TEST_F(SimFaultsTest, StreamRepeatsTheAnswerToAReadWithoutAPause) {
  SetFault("stream");
  EXPECT_TRUE(client_.Exchange(WriteFrame(60)).ok) << "a write gets one answer";
  ASSERT_TRUE(client_.Send(ReadFrame(4)));
  // Taking one whole reply first leaves the stream at the start of the next copy, so the bytes
  // received after it can be compared with this one from their beginning.
  const Bytes one = client_.ReceiveOne();
  ASSERT_TRUE(ParseReply(one, false).ok);
  const Bytes more = client_.ReceiveFor(200);
  // At least 20 copies within 200 ms are expected, about one every 10 ms.
  EXPECT_GE(more.size(), 20 * one.size()) << "the line never goes quiet";
  EXPECT_EQ(Bytes(more.begin(), more.begin() + one.size()), one);
}

TEST_F(SimFaultsTest, SplitSendsOneReplyInSeveralPieces) {
  SetFault("split");
  ASSERT_TRUE(client_.Send(ReadFrame(0)));
  const Reply r = ParseReply(client_.ReceiveOne(), false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.record, NumberedRecord(52, 3, 0x33));
  // The reply is whole and correct, yet the client needed two or more reads to collect it.
  EXPECT_GE(client_.LastReads(), 2);
}

TEST_F(SimFaultsTest, CloseAfterDropsEachConnectionAfterThatManyFrames) {
  SetFault("close-after=2");
  // The second round shows that the count belongs to the connection: after a new connect, two
  // frames are answered again before the scale closes.
  for (int connection = 0; connection < 2; ++connection) {
    ASSERT_TRUE(client_.Connect(sim_.ScalePort(1)));
    EXPECT_TRUE(Read(1204, 0).ok);
    EXPECT_TRUE(Read(1204, 4).ok);
    EXPECT_TRUE(client_.PeerClosed());
  }
  // With 0 the connection is closed before any frame has been sent on it.
  SetFault("close-after=0");
  ASSERT_TRUE(client_.Connect(sim_.ScalePort(1)));
  EXPECT_TRUE(client_.PeerClosed());
}

TEST_F(SimFaultsTest, ResetAfterResetsEachConnectionAfterAnsweringThatManyFrames) {
  SetFault("reset-after=2");
  for (int connection = 0; connection < 2; ++connection) {
    ASSERT_TRUE(client_.Connect(sim_.ScalePort(1)));
    EXPECT_TRUE(Read(1204, 0).ok);
    EXPECT_TRUE(Read(1204, 4).ok) << "the last frame is answered before the reset";
    EXPECT_TRUE(client_.PeerReset());
  }
  SetFault("reset-after=0");
  // The scale takes the connection and resets it at once: on a busy machine
  // the reset may come before the client has seen its connect finish.
  const uint64_t before = Scale().GetCounters().connections;
  if (client_.Connect(sim_.ScalePort(1))) {
    EXPECT_TRUE(client_.PeerReset());
  }
  // Waits for the count, as the client may be done with its connect before the scale has counted
  // it.
  EXPECT_TRUE(WaitUntil([&] { return Scale().GetCounters().connections == before + 1; }))
      << "the connection was taken, not refused";
  // The counterpart: both faults end the connection after a number of frames, but only reset-after
  // may look like a reset to the client.
  SetFault("close-after=1");
  ASSERT_TRUE(client_.Connect(sim_.ScalePort(1)));
  EXPECT_TRUE(Read(1204, 0).ok);
  EXPECT_FALSE(client_.PeerReset()) << "close-after closes in order";
}

// The scale stops reading after a connection's first frame: the library's
// sends back up until one cannot take a whole frame, and the scale, reading
// again once the fault is switched off, finds only whole frames (and perhaps
// the start of one more, cut by the library's close). The window stays
// closed until then, however long the sends take on a loaded machine.
TEST_F(SimFaultsTest, WindowClosesAndTheScaleStillReadsOnlyWholeFrames) {
  sim::Faults faults;
  ASSERT_TRUE(sim::ApplyFault("window=600000", &faults));
  ASSERT_TRUE(sim::ApplyFault("silent", &faults));  // no answers pile up unread
  Scale().SetFaults(faults);
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", sim_.ScalePort(1), 1000), TcpClient::kConnected);
  const PushOutcome pushed = PushUntilASendFails(socket, 200);
  ASSERT_NE(pushed.result, 0) << "the window never closed";
  // A frame begun has as long as a blocking send (the socket's send
  // time-out) to go whole.
  EXPECT_LT(pushed.last_ms, TcpClient::kSendTimeoutMs + 300)
      << "a blocked send ends within the time-out, or the send time-out for a frame begun";
  EXPECT_LE(Scale().GetCounters().frames, 1u) << "the scale read on while its window was closed";
  const bool lost = pushed.result == TcpClient::kConnectionLost;
  socket.Close();
  faults.window_ms = 0;
  Scale().SetFaults(faults);
  const uint64_t cut = lost ? 1 : 0;
  sim::Counters counters;
  EXPECT_TRUE(WaitUntil(
      [&] {
        counters = Scale().GetCounters();
        return counters.frames + counters.bad_frames >= pushed.whole && counters.cut_frames >= cut;
      },
      std::chrono::seconds(60)))
      << "the scale did not read the rest once its window opened";
  EXPECT_EQ(counters.bad_frames, 0u);
  EXPECT_EQ(counters.frames, pushed.whole);
  EXPECT_EQ(counters.cut_frames, cut);
}

TEST_F(SimFaultsTest, RejectAnswersChangesWithItsStatusAndKeepsTheTable) {
  for (int status : {1, 2}) {
    SCOPED_TRACE(status);
    SetFault("reject=" + std::to_string(status));
    const Reply w = client_.Exchange(WriteFrame(30));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.status, status);
    const Reply d = client_.Exchange(MakeFrame(1204, OpDeleteAll, 52, Bytes(52, 0)));
    EXPECT_EQ(d.status, status);
    EXPECT_EQ(Tables().Records(1204).size(), 2u);
    // Reads are answered as usual.
    EXPECT_EQ(Read(1204, 0).status, 0);
  }
}

TEST_F(SimFaultsTest, BadMarkOpensRepliesWith2) {
  SetFault("bad-mark");
  ASSERT_TRUE(client_.Send(ReadFrame(0)));
  const Bytes raw = client_.ReceiveFor(300);
  // Stops the test before the bytes are indexed when too little has arrived.
  ASSERT_GT(raw.size(), 17u);
  EXPECT_EQ(raw[0], 2);
  EXPECT_FALSE(ParseReply(raw, false).ok);
  // Behind the wrong mark the frame itself is sound.
  EXPECT_TRUE(ParseReply(Bytes(raw.begin() + 1, raw.end()), true).ok);
}

TEST_F(SimFaultsTest, ShortSendsOnly14Bytes) {
  SetFault("short");
  ASSERT_TRUE(client_.Send(ReadFrame(0)));
  const Bytes raw = client_.ReceiveFor(300);
  ASSERT_EQ(raw.size(), 14u);
  EXPECT_EQ(raw[0], 102);
}

TEST_F(SimFaultsTest, StaleAnswersARecordBelowTheRequestFirstOncePerRequest) {
  SetFault("stale");
  ASSERT_TRUE(client_.Send(ReadFrame(5)));
  // One request brings two replies, the stale one first. They have to be read in this order, and
  // both before the next request, or later replies would be matched to the wrong question.
  const Reply stale = ParseReply(client_.ReceiveOne(), false);
  const Reply right = ParseReply(client_.ReceiveOne(), false);
  ASSERT_TRUE(stale.ok);
  ASSERT_TRUE(right.ok);
  EXPECT_LT(NumberOf(stale.record), 5u);
  EXPECT_EQ(right.record, NumberedRecord(52, 8, 0x88));
  // The reader asks again after a stale answer and then gets the right one.
  ASSERT_TRUE(client_.Send(ReadFrame(5)));
  const Bytes again = client_.ReceiveFor(300);
  // All bytes of 300 ms are parsed from the start, so another stale reply in front would show up
  // here as the wrong record.
  EXPECT_EQ(ParseReply(again, false).record, NumberedRecord(52, 8, 0x88));
}

// While it refuses, the scale keeps its port bound: no other socket (another
// test's scale, a client's own port) is handed it meanwhile.
TEST_F(SimFaultsTest, RefuseClosesThePortKeepsItBoundAndReopensIt) {
  SetFault("refuse");
  SimClient other;
  EXPECT_FALSE(other.Connect(sim_.ScalePort(1)));
  // Connecting fails and yet the port cannot be taken, which together mean that it is bound but
  // not listening.
  EXPECT_FALSE(LoopbackPortIsFree(sim_.ScalePort(1)));
  Scale().SetFaults({});
  ASSERT_TRUE(other.Connect(sim_.ScalePort(1)));
  ASSERT_TRUE(other.Send(ReadFrame(0)));
  EXPECT_TRUE(ParseReply(other.ReceiveOne(), false).ok);
  // Refusing a second time, after the port was reopened and used, shows that the switch works in
  // both directions more than once.
  SetFault("refuse");
  EXPECT_FALSE(LoopbackPortIsFree(sim_.ScalePort(1))) << "refusing again";
}

TEST_F(SimFaultsTest, RelayFaultsShapeTheLoginAnswer) {
  struct Case {
    const char* fault;
    int result;   // LoginResult of a valid plain answer, or -1
    size_t size;  // bytes that arrive
  } cases[] = {{"login=6", 6, 41},
               {"login=4", 4, 41},
               {"short", -1, 14},
               {"bad-mark", -1, 42},
               {"silent", -1, 0}};
  // A whole login answer is 41 bytes. A bad mark adds one in front, hence 42, and leaves no valid
  // answer, hence -1. Each case sets fresh faults and connects anew, so none depends on the one
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sim::Faults f;
    ASSERT_TRUE(sim::ApplyFault(c.fault, &f));
    sim_.Relay()->SetFaults(f);
    ASSERT_TRUE(client_.Connect(sim_.RelayPort()));
    ASSERT_TRUE(client_.Send(LoginFrame(1001, "secret")));
    const Bytes raw = client_.ReceiveFor(300);
    EXPECT_EQ(raw.size(), c.size);
    EXPECT_EQ(LoginResultOf(ParseReply(raw, true)), c.result);
  }
}

TEST(SimFaultTextTest, ParsesNamesAndValuesAndRefusesTheRest) {
  // One value takes all the faults in turn. The checks after the calls show that a later fault
  // leaves the earlier ones as they were.
  sim::Faults f;
  EXPECT_TRUE(sim::ApplyFault("late=250", &f));
  EXPECT_TRUE(sim::ApplyFault("close-after=3", &f));
  EXPECT_TRUE(sim::ApplyFault("reject=2", &f));
  EXPECT_TRUE(sim::ApplyFault("bad-mark", &f));
  EXPECT_TRUE(sim::ApplyFault("stale-ever", &f));
  EXPECT_TRUE(sim::ApplyFault("repeat", &f));
  EXPECT_TRUE(sim::ApplyFault("stream", &f));
  EXPECT_TRUE(sim::ApplyFault("reset-after=1", &f));
  EXPECT_TRUE(sim::ApplyFault("window=1500", &f));
  EXPECT_TRUE(f.stale_ever && f.repeat && f.stream);
  EXPECT_EQ(f.reset_after, 1);
  EXPECT_EQ(f.window_ms, 1500);
  EXPECT_EQ(f.late_ms, 250);
  EXPECT_EQ(f.close_after, 3);
  EXPECT_EQ(f.reject, 2);
  EXPECT_TRUE(f.bad_mark);
  // Refused are a missing or empty value, a negative one, trailing letters, a value on a fault
  // that takes none, an unknown name and a number out of range. Zero is refused for window, though
  // close-after and reset-after accept it.
  for (const char* bad : {"reject=3", "late", "late=-1", "late=1x", "loud", "silent=1",
                          "close-after=", "window", "window=0", "reset-after"})
    EXPECT_FALSE(sim::ApplyFault(bad, &f)) << bad;
}

}  // namespace
}  // namespace veltrax::testing
