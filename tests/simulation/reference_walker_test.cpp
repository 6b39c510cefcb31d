// The reference walker against simulated scales and a scripted relay: its
// frames, and each worker's rules as it walks them (outcome, what reached
// the scale, and what it cost in virtual time).
#include "simulation/reference_walker.h"

#include <gtest/gtest.h>

#include <string>

#include "simulation/sim_scale.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Network;
using platform::sim::Scheduler;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPort = 4100;
constexpr uint16_t kTable = 1209;
constexpr uint16_t OpWrite = 0, OpDelete = 1;
constexpr int32_t kConnectError = 4, kTransferFailed = 5, kNotRegistered = 7, kWrongPassword = 8,
                  kCommError = 10;

Bytes Numbered(uint32_t number, size_t size, uint8_t fill = 'x') {
  Bytes record(size, fill);
  for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(number >> (8 * i));
  return record;
}

// The table's records, and its delete orders: the number, zeros behind it.
constexpr size_t kRecordSize = 1004;

TEST(ReferenceWalkerFrames, CrcAndLayoutAreTheProtocols) {
  const std::string check = "123456789";
  EXPECT_EQ(WalkerCrc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x31C3);
  struct Case {
    size_t record, wire;
  };
  // A login's 24-byte record, no record, and seven 200-byte records' worth.
  for (const Case& c : {Case{24, 41}, Case{0, 17}, Case{1400, 1417}}) {
    const Bytes frame = WalkerFrame(3331, 0, Bytes(c.record, 7));
    ASSERT_EQ(frame.size(), c.wire) << c.record;
    EXPECT_EQ(frame[0], 2);
    EXPECT_EQ(frame[1] | (frame[2] << 8), c.record + 8);
    EXPECT_EQ(frame[10] | (frame[11] << 8), 3552);
    const uint16_t crc = WalkerCrc16(frame.data() + 1, c.record + 14);
    EXPECT_EQ(frame[c.wire - 2], crc >> 8);
    EXPECT_EQ(frame[c.wire - 1], crc & 0xFF);
  }
}

struct WalkCase {
  const char* name;
  WalkKind kind;
  const char* fault;  // scale-sim's text, "" for a sound scale
  int32_t state;
  uint64_t frames_read;  // by the scale
  uint64_t least_ms, most_ms;
};

// Three records to send or delete, or held for a receive of 1..3.
const WalkCase kWalkCases[] = {
    {"SendToASoundScale", WalkKind::Send, "", kWalkDone, 3, 0, 500},
    // Five attempts of 3 s each, then five reconnections (three Connect
    // calls each, all accepted) of five attempts more: 30 exchanges.
    {"SendToASilentScale", WalkKind::Send, "silent", kTransferFailed, 30, 90000, 95000},
    {"DeleteFromASoundScale", WalkKind::Delete, "", kWalkDone, 3, 0, 300},
    // Three attempts of 200 ms and no reconnection.
    {"DeleteFromASilentScale", WalkKind::Delete, "silent", kTransferFailed, 3, 600, 700},
    // Requests for 1, 2, 3 and 4 (the end of the table).
    {"ReceiveFromASoundScale", WalkKind::Receive, "", kWalkDone, 4, 0, 500},
    // Each record first comes stale: a drain of 1 s of quiet, then asked again.
    {"ReceiveFromAStaleScale", WalkKind::Receive, "stale", kWalkDone, 7, 3000, 3600},
    // Three Connect calls of three refused tries, 300 ms after each.
    {"ReceiveFromARefusingScale", WalkKind::Receive, "refuse", kConnectError, 0, 2700, 2800},
};

class ReferenceWalks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ReferenceWalks, FollowTheWorkersRules) {
  const WalkCase& c = GetParam();
  Scheduler scheduler(5);
  Network network(scheduler);
  FaultProfile faults;
  if (*c.fault != '\0') {
    ASSERT_TRUE(AddScaleSimFault(c.fault, &faults));
  }
  SimScale scale(scheduler, network, 1, faults);
  network.Listen(kPort, &scale);
  WalkJob job;
  job.kind = c.kind;
  job.port = kPort;
  job.table = kTable;
  job.from_no = 1;
  job.to_no = 10;
  for (uint32_t n = 1; n <= 3; ++n) {
    if (c.kind != WalkKind::Send) scale.Tables().Put(kTable, Numbered(n, kRecordSize));
    job.frames.push_back(c.kind == WalkKind::Send
                             ? WalkerFrame(kTable, OpWrite, Numbered(n, kRecordSize))
                             : WalkerFrame(kTable, OpDelete, Numbered(n, kRecordSize, 0)));
  }
  WalkOutcome out;
  const auto outcome =
      scheduler.Run([&] { WalkRow(scheduler, network, job, &out); }, 10 * 60 * 1000);
  ASSERT_EQ(outcome, Scheduler::Outcome::AllEnded);
  EXPECT_EQ(out.state, c.state);
  EXPECT_FALSE(out.cut_short);
  EXPECT_EQ(scale.FramesRead(), c.frames_read);
  EXPECT_GE(out.ended_at, c.least_ms);
  EXPECT_LE(out.ended_at, c.most_ms);
  const size_t held = scale.Tables().Records(kTable).size();
  if (c.kind == WalkKind::Receive && c.state == kWalkDone) {
    ASSERT_EQ(out.records.size(), 3u);
    for (uint32_t n = 1; n <= 3; ++n) EXPECT_EQ(out.records[n - 1], Numbered(n, kRecordSize));
  } else {
    EXPECT_TRUE(out.records.empty());
  }
  if (c.state == kWalkDone) {
    EXPECT_EQ(held, c.kind == WalkKind::Delete ? 0u : 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceWalks, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A relay that answers every 41-byte login with one LoginResult (0: with
// nothing at all), in a plain frame without the reply mark.
class ScriptedRelay : public platform::sim::Server {
 public:
  ScriptedRelay(Network& network, uint32_t result) : network_(network), result_(result) {}
  ConnectAnswer OnConnect(platform::sim::ConnId) override { return {Connect::Accept, 0}; }
  void OnAccepted(platform::sim::ConnId) override {}
  void OnData(platform::sim::ConnId connection, const uint8_t*, size_t count) override {
    logins_ += count / kLoginBytes;
    if (result_ == 0) return;
    Bytes record(24, 0);
    record[16] = static_cast<uint8_t>(result_);
    network_.SendToClient(connection, WalkerFrame(3331, 0, record), 1);
  }
  void OnClosed(platform::sim::ConnId) override {}
  size_t Logins() const { return logins_; }

 private:
  static constexpr size_t kLoginBytes = 41;
  Network& network_;
  const uint32_t result_;
  size_t logins_ = 0;
};

TEST(ReferenceWalkerLogin, EndsAsTheRelaysAnswerSays) {
  struct Case {
    uint32_t result;
    int32_t state;
    size_t logins;
    uint64_t least_ms, most_ms;
  };
  const Case cases[] = {
      {3, kWalkDone, 1, 0, 100},
      {4, kNotRegistered, 1, 0, 100},
      {5, kWrongPassword, 1, 0, 100},
      // No answer within the exchange's 1 s: no second attempt.
      {0, kCommError, 1, 1000, 1100},
      // An answer that decides nothing: three attempts, 200 ms apart.
      {6, kConnectError, 3, 600, 700},
  };
  for (const Case& c : cases) {
    Scheduler scheduler(9);
    Network network(scheduler);
    ScriptedRelay relay(network, c.result);
    network.Listen(kPort, &relay);
    WalkJob job;
    job.kind = WalkKind::Delete;
    job.port = kPort;
    job.lan = false;
    job.scale_id = 7;
    job.password = "  secret ";
    WalkOutcome out;
    scheduler.Run([&] { WalkRow(scheduler, network, job, &out); }, 60 * 1000);
    EXPECT_EQ(out.state, c.state) << c.result;
    EXPECT_EQ(relay.Logins(), c.logins) << c.result;
    EXPECT_GE(out.ended_at, c.least_ms) << c.result;
    EXPECT_LE(out.ended_at, c.most_ms) << c.result;
  }
}

}  // namespace
}  // namespace veltrax::simulation
