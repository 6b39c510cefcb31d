// How the simulated scale cuts frames out of a connection, refuses bad ones
// and counts what it received.
#include <chrono>
#include <thread>

#include "scale_sim/sim_fixture.h"

namespace veltrax::testing {
namespace {

// Without accounts only the scale runs. The one record, 7, answers reads for 0 to 7, and a read
// for 8 or more finds nothing and gets status 1.
class SimFramingTest : public SimTest {
 protected:
  void SetUp() override {
    StartSim();
    ConnectScale();
    Tables().Put(1204, NumberedRecord(52, 7, 0x77));
  }
  // Recomputes the CRC after a test has changed a frame, so that the scale refuses it for the
  // change and not for its CRC. The sum leaves out the start mark and the two CRC bytes, hence
  // size - 3, and is stored high byte first.
  static void Reseal(Bytes* f) {
    const uint16_t crc = BitwiseCrc16(f->data() + 1, f->size() - 3);
    (*f)[f->size() - 2] = uint8_t(crc >> 8);
    (*f)[f->size() - 1] = uint8_t(crc);
  }
};

// Ties the tests' own CRC to the known CRC-16/XMODEM check value, independent of the simulator.
// Otherwise an error made on both sides would go unnoticed.
TEST_F(SimFramingTest, ClientCrcMatchesTheCheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(BitwiseCrc16(reinterpret_cast<const uint8_t*>(text), 9), 0x31C3);
}

TEST_F(SimFramingTest, FramesArrivingInPiecesOrTogetherAreEachAnswered) {
  const Bytes read = MakeFrame(1204, OpReadRecord, 4, Le32(0));
  ASSERT_TRUE(client_.Send(Bytes(read.begin(), read.begin() + 2)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(client_.Send(Bytes(read.begin() + 2, read.begin() + 16)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(client_.Send(Bytes(read.begin() + 16, read.end())));
  Reply r = ParseReply(client_.ReceiveOne(), false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(NumberOf(r.record), 7u);

  ASSERT_TRUE(client_.Send(Join({read, MakeFrame(1204, OpReadRecord, 4, Le32(8))})));
  r = ParseReply(client_.ReceiveOne(), false);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 0);
  r = ParseReply(client_.ReceiveOne(), false);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.status, 1);
}

TEST_F(SimFramingTest, BadFramesGetNoAnswerAndAreCounted) {
  const Bytes good = MakeFrame(1204, OpReadRecord, 4, Le32(0));
  Bytes bad_crc = good;
  bad_crc.back() ^= 0x01;
  Bytes bad_mark = good;
  bad_mark[0] = 3;
  Bytes count_mismatch = good;  // two records of 4 bytes announced, one sent
  count_mismatch[3] = 2;
  Reseal(&count_mismatch);
  // 4096 x 16 + 8 is 8 in 16 bits: the product must be taken wider.
  Bytes wrapped = MakeFrame(1204, OpReadRecord, 16, {});
  wrapped[3] = 0x00, wrapped[4] = 0x10;
  Reseal(&wrapped);

  struct Case {
    const char* name;
    const Bytes* frame;
  } cases[] = {{"crc", &bad_crc},
               {"start mark", &bad_mark},
               {"count", &count_mismatch},
               {"wrapped", &wrapped}};
  uint64_t bad_before = Scale().GetCounters().bad_frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good frame behind the bad one is the only one answered.
    ASSERT_TRUE(client_.Send(Join({*c.frame, good})));
    const Reply r = ParseReply(client_.ReceiveOne(), false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(NumberOf(r.record), 7u);
    EXPECT_TRUE(client_.ReceiveFor(150).empty());
    const uint64_t bad_now = Scale().GetCounters().bad_frames;
    EXPECT_GT(bad_now, bad_before);
    bad_before = bad_now;
  }
}

TEST_F(SimFramingTest, CountsConnectionsAndKeepsEachFirstFrame) {
  const Bytes first = MakeFrame(1204, OpReadRecord, 4, Le32(1));
  const Bytes second = MakeFrame(1215, OpReadRecord, 4, Le32(2));
  ASSERT_TRUE(client_.Exchange(first).ok);
  ASSERT_TRUE(client_.Exchange(second).ok);
  SimClient other;
  ASSERT_TRUE(other.Connect(sim_.ScalePort(1)));
  ASSERT_TRUE(other.Exchange(second).ok);

  const sim::Counters c = Scale().GetCounters();
  EXPECT_EQ(c.connections, 2u);
  EXPECT_EQ(c.frames, 3u);
  EXPECT_EQ(c.replies, 3u);
  ASSERT_EQ(c.first_frames.size(), 2u);
  EXPECT_EQ(c.first_frames[0], first);
  EXPECT_EQ(c.first_frames[1], second);
  ASSERT_EQ(c.recent_frames.size(), 3u);
  EXPECT_EQ(c.recent_frames[1], second);
}

// The scale keeps its last 4096 good frames, oldest first, also once more
// than that have come.
TEST_F(SimFramingTest, KeepsTheLast4096FramesOldestFirst) {
  const uint32_t total = 4096 + 5;
  for (uint32_t n = 1; n <= total; ++n)
    ASSERT_TRUE(client_.Exchange(MakeFrame(1204, OpReadRecord, 4, Le32(n))).ok) << n;
  const sim::Counters c = Scale().GetCounters();
  ASSERT_EQ(c.recent_frames.size(), 4096u);
  EXPECT_EQ(c.recent_frames.front(), MakeFrame(1204, OpReadRecord, 4, Le32(6)));
  EXPECT_EQ(c.recent_frames[4095], MakeFrame(1204, OpReadRecord, 4, Le32(total)));
  EXPECT_EQ(c.recent_frames[100], MakeFrame(1204, OpReadRecord, 4, Le32(106)));
}

}  // namespace
}  // namespace veltrax::testing
