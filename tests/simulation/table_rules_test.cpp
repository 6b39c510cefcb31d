// The simulated scales' own rules of each table: which frames a scale takes
// and which it refuses, the delete orders it expects, and a scale that
// refuses a frame its table does not take and leaves the zeros off the end
// of the records it sends where the table's records come in any size.
#include "simulation/table_rules.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"
#include "simulation/reference_walker.h"
#include "simulation/sim_scale.h"

namespace veltrax::simulation {
namespace {

using platform::sim::Network;
using platform::sim::Scheduler;
using sim::Bytes;

sim::Frame FrameOf(uint16_t table, uint16_t op, uint16_t count, uint16_t size, const Bytes& first) {
  Bytes payload(size_t{count} * size, 0);
  std::copy(first.begin(), first.end(), payload.begin());
  const Bytes wire = sim::BuildFrame(table, static_cast<uint16_t>(sim::kOperationBase + op), count,
                                     size, payload.data());
  sim::FrameGatherer gatherer;
  gatherer.Append(wire.data(), wire.size());
  sim::Frame frame;
  EXPECT_EQ(gatherer.Next(&frame), sim::FrameGatherer::Result::Frame);
  return frame;
}

Bytes Le(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

TEST(TableRules, AScaleTakesTheFramesOfItsTablesAndNoOthers) {
  using namespace sim;
  struct Case {
    const char* what;
    sim::Frame frame;
    bool taken;
  };
  const Case cases[] = {
      {"items, standard layout, seven", FrameOf(1207, OpWrite, 7, 180, Le({1})), true},
      {"items, extended layout", FrameOf(1207, OpWrite, 1, 200, Le({1})), true},
      {"items as the scale keeps them", FrameOf(1207, OpWrite, 1, 480, Le({1})), false},
      {"eight items", FrameOf(1207, OpWrite, 8, 180, Le({1})), false},
      {"a send-or-delete of items", FrameOf(1207, OpDelete, 3, 180, Le({1})), true},
      {"an item's delete order", FrameOf(1207, OpDelete, 1, 480, Le({5})), true},
      {"a delete order of record 0", FrameOf(1207, OpDelete, 1, 480, Le({0})), false},
      {"a delete order with more than its number", FrameOf(1207, OpDelete, 1, 480, Le({5, 1})),
       false},
      {"long texts", FrameOf(1209, OpWrite, 1, 1004, Le({1})), true},
      {"a long text short", FrameOf(1209, OpWrite, 1, 1003, Le({1})), false},
      {"keyed texts, eight", FrameOf(1216, OpWrite, 8, 112, Le({0, 1, 1})), true},
      {"a keyed text's range order", FrameOf(1216, OpDelete, 1, 112, Le({1})), false},
      {"the keyed texts cleared", FrameOf(1216, OpDeleteAll, 1, 112, {}), true},
      {"the keyed texts cleared by a key", FrameOf(1216, OpDeleteAll, 1, 112, Le({0, 1, 1})),
       false},
      {"the clock", FrameOf(1238, OpWrite, 1, 6, {}), true},
      {"a block", FrameOf(1999, OpWrite, 1, 1028, Le({0})), true},
      {"a received-only table written", FrameOf(1217, OpWrite, 1, 32, Le({1})), false},
      {"a received-only table deleted", FrameOf(1217, OpDeleteAll, 1, 32, {}), false},
      {"1262 cleared", FrameOf(1262, OpDeleteAll, 1, 1004, {}), true},
      {"1262 cleared without a record", FrameOf(1262, OpDeleteAll, 0, 0, {}), false},
      {"1262 by range", FrameOf(1262, OpDelete, 1, 1004, Le({3})), false},
      {"1817 cleared without a record", FrameOf(1817, OpDeleteAll, 0, 0, {}), true},
      {"1817 cleared with one", FrameOf(1817, OpDeleteAll, 1, 4, {}), false},
      {"1818's range order", FrameOf(1818, OpDelete, 1, 7, {1}), true},
      {"1818's range order with a number", FrameOf(1818, OpDelete, 1, 7, Le({3})), false},
      {"1818 cleared", FrameOf(1818, OpClear, 1, 7, {}), true},
      {"1818 deleted whole", FrameOf(1818, OpDeleteAll, 1, 7, {}), false},
      {"a numbered read", FrameOf(1204, OpReadRecord, 1, 4, Le({9})), true},
      {"a numbered read of a key", FrameOf(1204, OpReadRecord, 1, 12, Le({9})), false},
      {"a keyed read", FrameOf(1216, OpReadRecord, 1, 12, Le({1, 7, 11})), true},
      {"a keyed read of no key", FrameOf(1216, OpReadRecord, 1, 12, Le({2, 1, 1})), false},
      {"a keyed read by number", FrameOf(1216, OpReadRecord, 1, 4, Le({1})), false},
      {"a named read", FrameOf(1992, OpReadNamed, 1, 140, {'A', 'b'}), true},
      {"a named read by number", FrameOf(1992, OpReadRecord, 1, 4, {}), false},
      {"a block read", FrameOf(1999, OpReadBlock, 1, 4, Le({2})), true},
      {"a block read as a record", FrameOf(1999, OpReadRecord, 1, 4, Le({2})), false},
      {"a table no scale knows", FrameOf(1205, OpReadRecord, 1, 4, {}), false},
      {"an operation no table takes", FrameOf(1207, 4, 1, 4, {}), false},
  };
  for (const Case& c : cases) {
    const std::string why = MisshapedFrame(c.frame);
    EXPECT_EQ(why.empty(), c.taken) << c.what << ": " << why;
  }
}

TEST(TableRules, DeleteOrdersAreTheOnesTheScalesTake) {
  struct Case {
    uint16_t table;
    int32_t from_no, to_no;
    size_t orders;
    uint16_t op, size;
    Bytes first;  // the first order's record
  };
  const Case cases[] = {
      {1208, 5, 7, 3, sim::OpDelete, 868, Le({5})},
      {1208, 0, 2, 2, sim::OpDelete, 868, Le({1})},
      {1208, 0, 0, 1, sim::OpDeleteAll, 868, {}},
      {1818, 3, 4, 2, sim::OpDelete, 7, {1}},
      {1818, 0, 0, 1, sim::OpClear, 7, {}},
      {1262, 0, 0, 1, sim::OpDeleteAll, 1004, {}},
      {1262, 3, 4, 0, 0, 0, {}},
      {1832, 0, 0, 1, sim::OpDeleteAll, 0, {}},
      {1207, 9, 3, 0, 0, 0, {}},
      {1217, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " " + std::to_string(c.from_no) + ".." +
                 std::to_string(c.to_no));
    const std::vector<sim::Frame> orders = DeleteOrders(c.table, c.from_no, c.to_no);
    ASSERT_EQ(orders.size(), c.orders);
    for (const sim::Frame& order : orders) EXPECT_EQ(MisshapedFrame(order), "");
    if (orders.empty()) continue;
    EXPECT_EQ(orders[0].OpCode(), c.op);
    EXPECT_EQ(orders[0].record_size, c.size);
    Bytes first(c.size, 0);
    std::copy(c.first.begin(), c.first.end(), first.begin());
    EXPECT_EQ(Bytes(orders[0].Payload(), orders[0].Payload() + orders[0].PayloadSize()),
              orders[0].record_count == 0 ? Bytes{} : first);
  }
}

constexpr uint16_t kPort = 4200;

// One walk of the reference walker against a scale of this profile that
// holds these records of the table.
struct Walked {
  WalkOutcome out;
  std::string misshaped;
  size_t held = 0;
};
Walked Walk(const FaultProfile& profile, WalkKind kind, uint16_t table,
            const std::vector<Bytes>& held, const std::vector<Bytes>& frames) {
  Scheduler scheduler(7);
  Network network(scheduler);
  SimScale scale(scheduler, network, 1, profile);
  scale.JudgeFrames();
  network.Listen(kPort, &scale);
  for (const Bytes& record : held) scale.Tables().Put(table, record);
  WalkJob job;
  job.kind = kind;
  job.port = kPort;
  job.table = table;
  job.frames = frames;
  Walked walked;
  scheduler.Run([&] { WalkRow(scheduler, network, job, &walked.out); }, 10 * 60 * 1000);
  walked.misshaped = scale.Misshaped();
  walked.held = scale.Tables().Records(table).size();
  return walked;
}

TEST(TableRulesAtTheScale, AFrameItsTableDoesNotTakeIsRefusedChangesNothingAndIsNamed) {
  Bytes item(480, 0);
  item[0] = 7;
  const Walked walked =
      Walk(FaultProfile{}, WalkKind::Send, 1207, {}, {WalkerFrame(1207, sim::OpWrite, item)});
  EXPECT_NE(walked.out.state, kWalkDone) << "a refused frame fails the send";
  EXPECT_EQ(walked.held, 0u);
  EXPECT_NE(walked.misshaped.find("table 1207: a write of 1 records of 480 bytes"),
            std::string::npos)
      << walked.misshaped;
  const Walked sound =
      Walk(FaultProfile{}, WalkKind::Send, 1207, {},
           {WalkerFrame(1207, sim::OpWrite, Bytes(item.begin(), item.begin() + 180))});
  EXPECT_EQ(sound.out.state, kWalkDone);
  EXPECT_EQ(sound.held, 1u);
  EXPECT_EQ(sound.misshaped, "");
}

TEST(TableRulesAtTheScale, AScaleThatTrimsSendsTheLongTextsAndBlocksWithoutTheirEnd) {
  FaultProfile trims;
  trims.trim_records = true;
  // A text of three units whose last is 'A' (0x41 0x00): the unit stays whole.
  Bytes text(1004, 0);
  text[0] = 1;
  text[4] = 'x', text[6] = 'y', text[8] = 'A';
  Bytes empty(1004, 0);
  empty[0] = 2;
  Bytes block(1028, 0);
  block[4] = 9, block[10] = 1;
  struct Case {
    FaultProfile profile;
    uint16_t table;
    Bytes held;
    size_t sent;
  };
  const Case cases[] = {
      {trims, 1209, text, 10},
      {trims, 1209, empty, 4},
      {FaultProfile{}, 1209, text, 1004},
      {trims, 1999, block, 11},
      {FaultProfile{}, 1999, block, 1028},
      {trims, 1217, Bytes(32, 0), 32},  // a table whose records are whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " " + c.profile.Describe());
    const Walked walked = Walk(c.profile, WalkKind::Receive, c.table, {c.held}, {});
    ASSERT_EQ(walked.out.records.size(), 1u);
    EXPECT_EQ(walked.out.records[0], Bytes(c.held.begin(), c.held.begin() + c.sent));
  }
}

}  // namespace
}  // namespace veltrax::simulation
