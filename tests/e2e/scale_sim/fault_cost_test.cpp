// What a scale's lapses may cost a job, through the exported functions
// against scale-sim on 127.0.0.1: one lost answer, one stale reply, replies
// that come twice, late, shaped like the request or cut short, must cost a
// job no more than one wait for the answer and one more attempt, and must
// never turn a refused frame or a short table into a success.
//
// Scale 1 has no fault and gives each receive its reference file; scale 2
// carries the fault.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/scale_sim/table_jobs.h"
#include "exports/transfer_call.h"
#include "scale_sim/support/item_lines.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/record_bytes.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kReferenceScale = 1;
constexpr int kFaultyScale = 2;
constexpr uint32_t kScaleId = 4321;
// What a loaded test machine may add to a job's sound time.
constexpr auto kSlack = seconds(3);
// One wait for an answer that never comes, and one more attempt.
constexpr auto kOneMissedAnswer = seconds(3) + seconds(1);

// The lines of a received file: UTF-16LE, each ending in CR LF.
size_t LinesOf(const std::string& file) {
  size_t lines = 0;
  for (size_t at = file.find(std::string("\r\0\n\0", 4)); at != std::string::npos;
       at = file.find(std::string("\r\0\n\0", 4), at + 4))
    ++lines;
  return lines;
}

long long Ms(Clock::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

sim::Faults FaultsOf(const std::vector<std::string>& texts) {
  sim::Faults faults;
  for (const std::string& text : texts) EXPECT_TRUE(sim::ApplyFault(text, &faults)) << text;
  return faults;
}

std::vector<RecordBytes> NamedRecords() {
  std::vector<RecordBytes> records;
  for (int i = 0; i < 20; ++i) {
    records.push_back(RecordBytes(140)
                          .Bytes(0, "K" + std::to_string(100 + i))
                          .Bytes(60, "\x1A\x01\x02\x03\x04\x05")
                          .I32(68, i)
                          .Utf16(72, u"Named")
                          .I32(128, 5 * i));
  }
  return records;
}

class FaultCost : public TableJobs {
 protected:
  void SetUp() override {
    recorder_->SetKeepsEndWait(false);
    StartScales(2);
  }
  sim::Endpoint& Faulty() { return sim_.Scale(kFaultyScale); }

 public:
  // Sends count item lines from 1001 to the scales of list; the result.
  int SendItems(const std::string& list, int count) {
    dir_.Write("items.txt", ItemLines(1001, count));
    return SendDataToScale(list.c_str(), 1207, dir_.File("items.txt").c_str(), 0);
  }

 protected:
  ScopedRecorder recorder_;
};

// One answer that never comes costs a send one wait and one attempt more.
TEST_F(FaultCost, SendWithOneLostAnswerCostsOneWait) {
  Faulty().SetFaults(FaultsOf({"lose=3"}));
  const auto start = Clock::now();
  const int result = SendItems("1,2", 70);
  const auto took = Clock::now() - start;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Result(kFaultyScale), "0");
  EXPECT_EQ(sim_.ScaleTables(kFaultyScale).Records(1207).size(), 70u);
  EXPECT_LT(Ms(took), Ms(kOneMissedAnswer + milliseconds(500) + kSlack));
  const uint64_t sound = sim_.Scale(kReferenceScale).GetCounters().frames;
  EXPECT_LE(Faulty().GetCounters().frames, sound + 1)
      << "only the frame that went unanswered again";
}

// Receives that the scale answers in one of these ways give the file the
// sound scale gives.
struct ReceiveCase {
  const char* name;
  int table;
  std::vector<std::string> faults;
  // stale-once for the frame this many after those the seeding took (0: none).
  int stale_once_after;
  std::chrono::milliseconds bound;
};

void PrintTo(const ReceiveCase& c, std::ostream* out) { *out << c.name; }

const ReceiveCase kReceives[] = {
    {"OneStaleReply", 1207, {}, 20, kOneMissedAnswer - seconds(1) + milliseconds(500) + kSlack},
    {"UnfilledCrcAndStale", 1207, {"reply-crc=zero", "stale"}, 0, seconds(60)},
    {"TwiceKeyWalk1216", 1216, {"twice"}, 0, seconds(60)},
    {"TwiceNamed1992", 1992, {"twice"}, 0, seconds(60)},
    {"TwiceItems1207", 1207, {"twice"}, 0, seconds(4) + kSlack},
    {"FirstLateNamed1992", 1992, {"first-late=700"}, 0, seconds(60)},
};

class FaultCostReceive : public FaultCost, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(FaultCostReceive, GivesEveryRecordInBoundedTime) {
  const ReceiveCase& c = GetParam();
  if (c.table == 1207) {
    ASSERT_EQ(SendItems("1,2", 40), 0);
  } else if (c.table == 1216) {
    ASSERT_EQ(SendDataToScale("1,2", 1216, ExampleFile("table_1216.gbk.txt").c_str(), 0), 0);
  } else {
    for (int k : {kReferenceScale, kFaultyScale}) {
      for (const RecordBytes& r : NamedRecords())
        sim_.ScaleTables(k).Put(1992, sim::Bytes(r.Data(), r.Data() + r.Size()));
    }
  }
  const std::string reference = dir_.File("reference.txt");
  ASSERT_EQ(RecvDataFromScale(kReferenceScale, c.table, 0, 0, reference.c_str()), 0);
  const std::string whole = dir_.Read("reference.txt");
  ASSERT_GT(LinesOf(whole), 1u);

  sim::Faults faults = FaultsOf(c.faults);
  if (c.stale_once_after > 0)
    faults.stale_once = int(Faulty().GetCounters().frames) + c.stale_once_after;
  Faulty().SetFaults(faults);
  const sim::Counters before = Faulty().GetCounters();
  const std::string path = dir_.File("received.txt");
  const auto start = Clock::now();
  const int result = RecvDataFromScale(kFaultyScale, c.table, 0, 0, path.c_str());
  const auto took = Clock::now() - start;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Result(kFaultyScale), "0");
  EXPECT_EQ(LinesOf(dir_.Read("received.txt")), LinesOf(whole));
  EXPECT_TRUE(dir_.Read("received.txt") == whole) << "the same file as the sound scale's";
  EXPECT_LT(Ms(took), c.bound.count());
  if (c.stale_once_after > 0) {
    const sim::Counters after = Faulty().GetCounters();
    EXPECT_EQ(after.replies - before.replies, after.frames - before.frames)
        << "one reply per request, the stale one in place of its answer";
    EXPECT_EQ(after.frames - before.frames, LinesOf(whole) + 2)
        << "a request per record and one for the end; only the request answered stale again";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultCostReceive, ::testing::ValuesIn(kReceives),
                         [](const ::testing::TestParamInfo<ReceiveCase>& info) {
                           return std::string(info.param.name);
                         });

// Acks shaped like the request's header acknowledge as any other: a send,
// a clock set and a delete each end as on a sound scale, without a wait.
struct AckCase {
  const char* name;
  std::function<int(FaultCost&)> job;
  std::function<bool(const sim::Tables&)> done;
};

void PrintTo(const AckCase& c, std::ostream* out) { *out << c.name; }

class FaultCostAckHeader : public FaultCost, public ::testing::WithParamInterface<AckCase> {
 public:
  using TableJobs::DeleteDataFromScale;
  using TableJobs::SendDataToScale;
};

const AckCase kAckJobs[] = {
    {"Send", [](FaultCost& t) { return t.SendItems("2", 70); },
     [](const sim::Tables& held) { return held.Records(1207).size() == 70; }},
    {"SetClock", [](FaultCost&) { return FaultCostAckHeader::SendDataToScale("2", 1238, "", 0); },
     [](const sim::Tables& held) { return held.Clock().has_value(); }},
    {"DeleteRange",
     [](FaultCost&) { return FaultCostAckHeader::DeleteDataFromScale("2", 1207, 1003, 1007); },
     [](const sim::Tables& held) {
       return held.Records(1207).size() == 15 && !held.Record(1207, 1005).has_value();
     }},
};

TEST_P(FaultCostAckHeader, AcknowledgesAtOnce) {
  ASSERT_EQ(SendItems("2", 20), 0);
  Faulty().SetFaults(FaultsOf({"ack-header"}));
  const auto start = Clock::now();
  EXPECT_EQ(GetParam().job(*this), 0);
  EXPECT_LT(Ms(Clock::now() - start), Ms(seconds(1) + kSlack)) << "no wait on any frame";
  EXPECT_EQ(Result(kFaultyScale), "0");
  EXPECT_TRUE(GetParam().done(sim_.ScaleTables(kFaultyScale)));
}

INSTANTIATE_TEST_SUITE_P(Jobs, FaultCostAckHeader, ::testing::ValuesIn(kAckJobs),
                         [](const ::testing::TestParamInfo<AckCase>& info) {
                           return std::string(info.param.name);
                         });

// A refused last frame fails the send, even when every answer came twice
// and the copy of the one before could pass for its ack.
TEST_F(FaultCost, RefusedLastFrameFailsEvenWithEveryReplyTwice) {
  ASSERT_EQ(SendItems("1", 70), 0);
  const int frames = int(sim_.Scale(kReferenceScale).GetCounters().changes);
  ASSERT_GT(frames, 1);
  sim::Faults faults = FaultsOf({"twice"});
  faults.reject_frame = frames;
  Faulty().SetFaults(faults);
  EXPECT_NE(SendItems("2", 70), 0);
  EXPECT_NE(Result(kFaultyScale), "0");
  EXPECT_LT(sim_.ScaleTables(kFaultyScale).Records(1207).size(), 70u);
}

// A bare status behind a record ends a receive truthfully: with every line,
// or as a failure.
TEST_F(FaultCost, StrayStatusNeverPassesForAWholeTable) {
  ASSERT_EQ(SendItems("1,2", 12), 0);
  Faulty().SetFaults(FaultsOf({"stray-status"}));
  const std::string path = dir_.File("received.txt");
  const int result = RecvDataFromScale(kFaultyScale, 1207, 0, 0, path.c_str());
  const size_t lines = LinesOf(dir_.Read("received.txt"));
  EXPECT_TRUE(result != 0 || lines == 12u) << "result " << result << " with " << lines << " lines";
  EXPECT_TRUE(Result(kFaultyScale) != "0" || lines == 12u) << "RESULT " << Result(kFaultyScale);
}

// WAN: one relay on a loopback address of its own, one logged-in scale.
constexpr char kRelayAddress[] = "127.0.21.7";

class FaultCostWan : public TableJobs {
 protected:
  void SetUp() override {
    recorder_->SetKeepsEndWait(false);
    StartWanRelay(&relay_, {{kScaleId, "secret"}}, kRelayAddress);
    if (HasFatalFailure()) return;
    dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nScaleID=" + std::to_string(kScaleId) +
                                       "\r\nPwd=secret\r\nRelayHost=" + kRelayAddress + "\r\n");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
    TableJobs::TearDown();
  }
  sim::Endpoint& Relay() { return *relay_->Relay(); }
  sim::Tables& Held() { return *relay_->AccountTables(kScaleId); }
  int SendItems(int first, int count) {
    dir_.Write("items.txt", ItemLines(first, count));
    return SendDataToScale("1", 1207, dir_.File("items.txt").c_str(), 0);
  }

  ScopedRecorder recorder_;
  std::unique_ptr<sim::ScaleSim> relay_;
};

TEST_F(FaultCostWan, LoginAnswersCutShortTwiceThenTheSendSucceeds) {
  Relay().SetFaults(FaultsOf({"login-short=2"}));
  EXPECT_EQ(SendItems(1001, 30), 0);
  EXPECT_EQ(Result(1), "0");
  EXPECT_EQ(Held().Records(1207).size(), 30u);
  EXPECT_EQ(Relay().GetCounters().logins, 3u) << "in on the third attempt";
}

TEST_F(FaultCostWan, RefusedLastFrameFailsWithTheLoginAnswerTwice) {
  ASSERT_EQ(SendItems(1001, 70), 0);
  const sim::Counters sound = Relay().GetCounters();
  ASSERT_GT(sound.changes, 1u);
  sim::Faults faults = FaultsOf({"twice"});
  // The last change frame of a second, identical send.
  faults.reject_frame = int(2 * sound.changes);
  Relay().SetFaults(faults);
  EXPECT_NE(SendItems(1001, 70), 0);
  EXPECT_NE(Result(1), "0");
}

}  // namespace
}  // namespace veltrax::testing
