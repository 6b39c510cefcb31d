// Faults that bend the replies of the simulated scale and relay, that lose
// them, and that slow the scale's accepting and reading. Each case starts a
// scale of its own, since some faults count frames over the scale's life.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "scale_sim/sim_fixture.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint32_t kScaleId = 1001;
constexpr size_t kRecordSize = 52;  // table 1204's records
constexpr size_t kAckSize = 18;     // ReplyMark, header, CRC
constexpr int kQuietMs = 250;       // long enough for an answer that comes at all

class SimReplyFaultsTest : public ::testing::Test {
 protected:
  // A fresh scale and relay, both with these faults from the start, and a
  // connection to the scale.
  void Start(const std::vector<std::string>& texts, bool connect = true) {
    sim::Faults faults;
    for (const std::string& text : texts) ASSERT_TRUE(sim::ApplyFault(text, &faults)) << text;
    sim::SimConfig config;
    config.scale_ports = {0};
    config.scale_faults = {faults};
    config.relay = true;
    config.relay_faults = faults;
    config.accounts = {{kScaleId, "secret"}};
    sim_ = std::make_unique<sim::ScaleSim>();
    ASSERT_EQ(sim_->Start(config), 0);
    Tables().Put(1204, NumberedRecord(kRecordSize, 3, 0x33));
    Tables().Put(1204, NumberedRecord(kRecordSize, 8, 0x88));
    if (connect) {
      ASSERT_TRUE(client_.Connect(sim_->ScalePort(1)));
    }
  }
  sim::Tables& Tables() { return sim_->ScaleTables(1); }
  static Bytes ReadFrame(uint32_t n) { return MakeFrame(1204, OpReadRecord, 4, Le32(n)); }
  static Bytes WriteFrame(uint32_t n) {
    return MakeFrame(1204, OpWrite, kRecordSize, NumberedRecord(kRecordSize, n, 0x44));
  }
  // Everything the scale answers to one frame.
  Bytes AnswerTo(const Bytes& frame, int ms = kQuietMs) {
    EXPECT_TRUE(client_.Send(frame));
    return client_.ReceiveFor(ms);
  }

  std::unique_ptr<sim::ScaleSim> sim_;
  SimClient client_;
};

// The reply to `frame` on a scale without faults, for comparing bytes.
Bytes PlainAnswer(const Bytes& frame) {
  sim::ScaleSim plain;
  sim::SimConfig config;
  config.scale_ports = {0};
  EXPECT_EQ(plain.Start(config), 0);
  plain.ScaleTables(1).Put(1204, NumberedRecord(kRecordSize, 3, 0x33));
  plain.ScaleTables(1).Put(1204, NumberedRecord(kRecordSize, 8, 0x88));
  SimClient client;
  EXPECT_TRUE(client.Connect(plain.ScalePort(1)));
  EXPECT_TRUE(client.Send(frame));
  return client.ReceiveOne();
}

TEST_F(SimReplyFaultsTest, LostAnswersAreStoredButNeverSent) {
  struct Case {
    const char* fault;
    std::vector<bool> answered;  // per write, numbered from 1
  } cases[] = {
      {"lose=3", {true, true, false, true, true, true}},
      {"lose=1", {false, true, true, true, true, true}},
      {"lose-every=2", {true, false, true, false, true, false}},
      {"lose-every=3", {true, true, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Start({c.fault});
    for (size_t i = 0; i < c.answered.size(); ++i) {
      // Frames are numbered over the scale's life, not per connection.
      if (i == 2) {
        ASSERT_TRUE(client_.Connect(sim_->ScalePort(1)));
      }
      const uint32_t n = 20 + uint32_t(i);
      const Bytes raw = AnswerTo(WriteFrame(n));
      EXPECT_EQ(!raw.empty(), c.answered[i]) << "write " << i + 1;
      if (c.answered[i]) {
        EXPECT_TRUE(ParseReply(raw, false).ok);
      }
      EXPECT_TRUE(Tables().Record(1204, n).has_value()) << "stored all the same";
    }
  }
}

TEST_F(SimReplyFaultsTest, SuccessStatusesOtherThanZero) {
  for (int status : {3, 15}) {
    SCOPED_TRACE(status);
    Start({"status=" + std::to_string(status)});
    const Reply ack = client_.Exchange(WriteFrame(30));
    ASSERT_TRUE(ack.ok);
    EXPECT_EQ(ack.status, status);
    EXPECT_TRUE(Tables().Record(1204, 30).has_value());
    const Reply found = client_.Exchange(ReadFrame(4));
    ASSERT_TRUE(found.ok);
    EXPECT_EQ(found.status, status);
    EXPECT_EQ(found.record, NumberedRecord(kRecordSize, 8, 0x88));
    EXPECT_EQ(client_.Exchange(ReadFrame(31)).status, 1) << "end of table stays 1";
    EXPECT_EQ(client_.Exchange(MakeFrame(1216, OpReadRecord, 12, Bytes(12, 1))).status, 4)
        << "no record stays 4";
  }
}

TEST_F(SimReplyFaultsTest, AckHeaderKeepsTheRequestsCountsButNoRecords) {
  struct Case {
    const char* what;
    uint16_t op;
    uint16_t count;
  } cases[] = {{"write", OpWrite, 3}, {"delete", OpDelete, 2}, {"clear", OpDeleteAll, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({"ack-header"});
    std::vector<Bytes> records;
    for (uint16_t i = 0; i < c.count; ++i)
      records.push_back(NumberedRecord(kRecordSize, 3 + 5u * i, 0x55));
    const Bytes raw = AnswerTo(MakeFrame(1204, c.op, kRecordSize, Join(records)));
    ASSERT_EQ(raw.size(), kAckSize);
    EXPECT_EQ(raw[0], 102);
    EXPECT_EQ(raw[2] | (raw[3] << 8), c.count * kRecordSize + 8) << "Length";
    EXPECT_EQ(raw[4] | (raw[5] << 8), c.count) << "RecordCount";
    EXPECT_EQ(raw[6] | (raw[7] << 8), kRecordSize) << "RecordSize";
    EXPECT_EQ(raw[12] >> 4, 0) << "status";
    const uint16_t crc = BitwiseCrc16(raw.data() + 2, kAckSize - 4);
    EXPECT_EQ(raw[16], uint8_t(crc >> 8));
    EXPECT_EQ(raw[17], uint8_t(crc));
  }
  EXPECT_TRUE(Tables().Records(1204).empty()) << "the clear was carried out";
  Start({"ack-header"});
  EXPECT_TRUE(client_.Exchange(ReadFrame(0)).ok) << "answers to reads keep their shape";
}

TEST_F(SimReplyFaultsTest, TwiceSendsEveryReplyTwiceInOneSegment) {
  struct Case {
    const char* what;
    bool relay;
    Bytes frame;
  } cases[] = {{"ack", false, WriteFrame(40)},
               {"record", false, ReadFrame(4)},
               {"end of table", false, ReadFrame(9)},
               {"login answer", true, LoginFrame(kScaleId, "secret")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({"twice"});
    if (c.relay) {
      ASSERT_TRUE(client_.Connect(sim_->RelayPort()));
    }
    ASSERT_TRUE(client_.Send(c.frame));
    const Bytes first = client_.ReceiveOne();
    EXPECT_TRUE(ParseReply(first, c.relay).ok);
    EXPECT_EQ(client_.LastReads(), 1) << "both copies came in one read";
    const Bytes second = client_.ReceiveOne(kQuietMs);
    EXPECT_EQ(client_.LastReads(), 0) << "the second was already in";
    EXPECT_EQ(second, first);
    EXPECT_TRUE(client_.ReceiveFor(kQuietMs).empty()) << "exactly twice";
  }
}

TEST_F(SimReplyFaultsTest, StrayStatusFollowsARecordInTheSameSegment) {
  Start({"stray-status"});
  const Bytes found = PlainAnswer(ReadFrame(4));
  ASSERT_TRUE(client_.Send(ReadFrame(4)));
  EXPECT_EQ(client_.ReceiveOne(), found);
  const Bytes stray = client_.ReceiveOne(kQuietMs);
  EXPECT_EQ(client_.LastReads(), 0) << "in the same segment";
  const Reply end = ParseReply(stray, false);
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.record_count, 0);
  EXPECT_EQ(AnswerTo(WriteFrame(41)).size(), kAckSize) << "acks get no stray status";
  EXPECT_EQ(AnswerTo(ReadFrame(42)), PlainAnswer(ReadFrame(42))) << "an end gets none either";
}

TEST_F(SimReplyFaultsTest, StaleOnceAnswersOnlyThatFrameWithTheRecordBefore) {
  Start({"stale-once=2"});
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(client_.Send(ReadFrame(5)));
    const Reply got = ParseReply(client_.ReceiveOne(), false);
    if (frame == 2) {
      EXPECT_EQ(NumberOf(got.record), 4u) << "the record before it, alone";
    } else {
      EXPECT_EQ(got.record, NumberedRecord(kRecordSize, 8, 0x88));
    }
    EXPECT_TRUE(client_.ReceiveFor(kQuietMs).empty());
  }
}

TEST_F(SimReplyFaultsTest, RejectFrameRejectsOnlyThatChange) {
  Start({"reject-frame=2"});
  EXPECT_EQ(client_.Exchange(ReadFrame(0)).status, 0) << "reads are not counted";
  const int statuses[] = {0, 1, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(client_.Exchange(WriteFrame(50 + i)).status, statuses[i]) << i;
    EXPECT_EQ(Tables().Record(1204, 50 + i).has_value(), statuses[i] == 0) << i;
  }
}

TEST_F(SimReplyFaultsTest, FirstLateHoldsBackTheFirstReplyOfEachConnection) {
  Start({"first-late=1200"});
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    ASSERT_TRUE(client_.Connect(sim_->ScalePort(1)));
    const auto start = Clock::now();
    EXPECT_TRUE(client_.Exchange(ReadFrame(0)).ok);
    EXPECT_GE(Clock::now() - start, milliseconds(1190));
    const auto second = Clock::now();
    EXPECT_TRUE(client_.Exchange(ReadFrame(4)).ok);
    EXPECT_LT(Clock::now() - second, milliseconds(1000)) << "the second reply is not held back";
  }
}

TEST_F(SimReplyFaultsTest, AcceptLateTakesEachConnectionOnlyAfterTheDelay) {
  Start({"accept-late=500"}, false);
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection);
    const auto start = Clock::now();
    ASSERT_TRUE(client_.Connect(sim_->ScalePort(1))) << "the system completes the connect";
    EXPECT_EQ(sim_->Scale(1).GetCounters().connections, uint64_t(connection));
    EXPECT_TRUE(client_.Exchange(ReadFrame(0)).ok);
    EXPECT_GE(Clock::now() - start, milliseconds(490));
  }
}

// The refusal counts from the scale's start, inside Start: the time is
// taken before it, and the refusal is long enough that the first connect
// falls inside it on a loaded machine too.
TEST_F(SimReplyFaultsTest, RefuseForRefusesAtFirstThenListens) {
  const auto start = Clock::now();
  Start({"refuse-for=1500"}, false);
  EXPECT_FALSE(client_.Connect(sim_->ScalePort(1)));
  EXPECT_TRUE(WaitUntil([&] { return client_.Connect(sim_->ScalePort(1)); }, milliseconds(20000)));
  EXPECT_GE(Clock::now() - start, milliseconds(1500));
  EXPECT_TRUE(client_.Exchange(ReadFrame(0)).ok);
}

TEST_F(SimReplyFaultsTest, PadGrowsReturnedRecordsWithZeros) {
  Start({"pad=5"});
  const Reply r = client_.Exchange(ReadFrame(4));
  ASSERT_TRUE(r.ok) << "Length and RecordSize grown to match";
  EXPECT_EQ(r.record_size, kRecordSize + 5);
  Bytes padded = NumberedRecord(kRecordSize, 8, 0x88);
  padded.resize(kRecordSize + 5, 0);
  EXPECT_EQ(r.record, padded);
  EXPECT_EQ(AnswerTo(WriteFrame(60)).size(), kAckSize) << "an ack has no record to pad";
}

TEST_F(SimReplyFaultsTest, ShortByOneDropsTheLastCrcByte) {
  for (const Bytes& frame : {ReadFrame(4), WriteFrame(61)}) {
    Start({"short-by-one"});
    const Bytes whole = PlainAnswer(frame);
    const Bytes raw = AnswerTo(frame);
    ASSERT_EQ(raw.size() + 1, whole.size());
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), whole.begin()));
  }
}

TEST_F(SimReplyFaultsTest, EndWithRecordAnswersStatus4WithZeros) {
  struct Case {
    const char* what;
    Bytes frame;
    size_t size;
  } cases[] = {{"end of table", ReadFrame(9), kRecordSize},
               {"no record", MakeFrame(1216, OpReadRecord, 12, Bytes(12, 1)), 112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({"end-with-record"});
    const Reply r = client_.Exchange(c.frame);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.record, Bytes(c.size, 0));
    EXPECT_EQ(client_.Exchange(ReadFrame(4)).record, NumberedRecord(kRecordSize, 8, 0x88))
        << "a found record as ever";
  }
}

TEST_F(SimReplyFaultsTest, LoginAnswerWithExtraFieldsOrCutShort) {
  Start({"login-extra=8"});
  ASSERT_TRUE(client_.Connect(sim_->RelayPort()));
  const Reply extra = client_.Exchange(LoginFrame(kScaleId, "secret"), true);
  ASSERT_TRUE(extra.ok);
  EXPECT_EQ(extra.record_size, 24 + 8);
  EXPECT_EQ(LoginResultOf(extra), 3);

  Start({"login-short=2"});
  const size_t sizes[] = {14, 14, 41, 41};
  for (size_t size : sizes) {
    // The first K answers of the relay's life, whatever the connection.
    ASSERT_TRUE(client_.Connect(sim_->RelayPort()));
    EXPECT_EQ(AnswerTo(LoginFrame(kScaleId, "secret")).size(), size);
  }
}

TEST_F(SimReplyFaultsTest, SlowReadTakesTheFrameInPieces) {
  Start({"slow-read=40"});
  const auto start = Clock::now();
  const Reply r = client_.Exchange(ReadFrame(4));  // 21 bytes: seven reads of three
  EXPECT_TRUE(r.ok);
  EXPECT_GE(Clock::now() - start, milliseconds(6 * 40 - 10));
  const sim::Counters counters = sim_->Scale(1).GetCounters();
  EXPECT_EQ(counters.frames, 1u);
  EXPECT_EQ(counters.bad_frames, 0u);
}

// The faults shape one reply together, and with reply-crc.
TEST_F(SimReplyFaultsTest, FaultsCombine) {
  Start({"ack-header", "reply-crc=zero", "twice"});
  Bytes raw = AnswerTo(WriteFrame(70));
  ASSERT_EQ(raw.size(), 2 * kAckSize);
  EXPECT_EQ(raw[4], 1) << "RecordCount of the request";
  EXPECT_EQ(raw[16] | raw[17] | raw[34] | raw[35], 0) << "CRCs left zero";

  Start({"pad=4", "status=15", "stray-status", "twice"});
  raw = AnswerTo(ReadFrame(4));
  const size_t record_reply = 1 + 15 + kRecordSize + 4 + 2;
  ASSERT_EQ(raw.size(), 2 * (record_reply + kAckSize));
  const Reply found = ParseReply(Bytes(raw.begin(), raw.begin() + long(record_reply)), false);
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(found.status, 15);
  EXPECT_EQ(found.record_size, kRecordSize + 4);
  EXPECT_EQ(ParseReply(Bytes(raw.begin() + long(record_reply),
                             raw.begin() + long(record_reply + kAckSize)),
                       false)
                .status,
            1);

  Start({"lose=1", "twice", "first-late=300"});
  EXPECT_TRUE(AnswerTo(WriteFrame(71)).empty()) << "a lost answer is lost twice over";
  const auto start = Clock::now();
  EXPECT_EQ(AnswerTo(WriteFrame(72), 1000).size(), 2 * kAckSize);
  EXPECT_GE(Clock::now() - start, milliseconds(290)) << "the first reply that goes out is late";

  Start({"end-with-record", "status=3", "short-by-one"});
  raw = AnswerTo(ReadFrame(9));
  ASSERT_EQ(raw.size(), 1 + 15 + kRecordSize + 1);
  EXPECT_EQ(raw[12] >> 4, 4);
}

TEST(SimReplyFaultTextTest, ParsesTheNewNamesAndRefusesBadValues) {
  sim::Faults f;
  for (const char* good : {"lose=4", "lose-every=3", "stale-once=7", "reject-frame=10", "status=3",
                           "status=15", "ack-header", "twice", "stray-status", "first-late=700",
                           "accept-late=200", "refuse-for=900", "pad=16", "short-by-one",
                           "end-with-record", "login-extra=4", "login-short=2", "slow-read=5"})
    EXPECT_TRUE(sim::ApplyFault(good, &f)) << good;
  EXPECT_EQ(f.lose, 4);
  EXPECT_EQ(f.lose_every, 3);
  EXPECT_EQ(f.stale_once, 7);
  EXPECT_EQ(f.reject_frame, 10);
  EXPECT_EQ(f.ok_status, 15);
  EXPECT_EQ(f.first_late_ms, 700);
  EXPECT_EQ(f.accept_late_ms, 200);
  EXPECT_EQ(f.refuse_for_ms, 900);
  EXPECT_EQ(f.pad, 16);
  EXPECT_EQ(f.login_extra, 4);
  EXPECT_EQ(f.login_short, 2);
  EXPECT_EQ(f.slow_read_ms, 5);
  EXPECT_TRUE(f.ack_header && f.twice && f.stray_status && f.short_by_one && f.end_with_record);
  for (const char* bad :
       {"status=0", "status=1", "status=2", "status=4", "status=16", "lose=0", "lose", "pad=0",
        "pad=257", "twice=1", "login-short=", "first-late=0", "lose-every=x", "slow-read"})
    EXPECT_FALSE(sim::ApplyFault(bad, &f)) << bad;
}

}  // namespace
}  // namespace veltrax::testing
