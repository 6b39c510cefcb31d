// The simulated relay server: the login answers, and serving the logged-in
// scale's own tables on the same connection.
#include "scale_sim/sim_fixture.h"

namespace veltrax::testing {
namespace {

// Drives the simulator's relay port with hand-built frames and checks the answers against its
// account tables and counters. SetUp gives every test three accounts and one open connection in
// client_. Each test then logs in through that connection, connecting again first when it changes
// account.
class SimRelayTest : public SimTest {
 protected:
  void SetUp() override {
    StartSim({{1001, "secret"}, {1002, "other"}, {1003, "fifteen-chars!!"}});
    ASSERT_NE(sim_.RelayPort(), 0);
    ASSERT_TRUE(client_.Connect(sim_.RelayPort()));
  }
  int Login(uint32_t id, const std::string& password) {
    return LoginResultOf(client_.Exchange(LoginFrame(id, password), true));
  }
};

TEST_F(SimRelayTest, LoginAnswersAcceptedUnknownOrWrongPassword) {
  struct Case {
    uint32_t id;
    std::string password;
    int result;
  } cases[] = {
      {1001, "secret", 3}, {4242, "secret", 4},       {1001, "Secret", 5},
      {1001, "", 5},       {1003, "fifteen-char", 3},  // only the first 12 bytes travel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(client_.Connect(sim_.RelayPort()));
    // The comma operator sends before it receives. The size is checked before raw[31] is read.
    const Bytes raw = (client_.Send(LoginFrame(c.id, c.password)), client_.ReceiveOne());
    // A plain frame of the login's layout, without the reply mark.
    ASSERT_EQ(raw.size(), 41u);
    const Reply r = ParseReply(raw, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.command, 3331);
    EXPECT_EQ(r.record_size, 24);
    EXPECT_EQ(NumberOf(r.record), c.id);
    // 15 header bytes plus offset 16 in the record give byte 31, the low byte of the result.
    EXPECT_EQ(raw[31], c.result);
    EXPECT_EQ(LoginResultOf(r), c.result);
  }
  const sim::Counters counters = sim_.Relay()->GetCounters();
  // Five cases make five logins. Just 1001 with its exact password and 1003 with its first 12
  // characters are accepted.
  EXPECT_EQ(counters.logins, 5u);
  EXPECT_EQ(counters.logins_accepted, 2u);
}

TEST_F(SimRelayTest, ServesTheLoggedInScalesOwnTables) {
  ASSERT_EQ(Login(1001, "secret"), 3);
  const Reply ack = client_.Exchange(MakeFrame(1204, OpWrite, 52, NumberedRecord(52, 5, 0x15)));
  ASSERT_TRUE(ack.ok);  // with the reply mark, like a scale's answer
  EXPECT_EQ(ack.raw[0], 102);
  EXPECT_EQ(sim_.AccountTables(1001)->Records(1204).size(), 1u);
  EXPECT_EQ(sim_.AccountTables(1002)->Records(1204).size(), 0u);
  EXPECT_EQ(sim_.ScaleTables(1).Records(1204).size(), 0u);

  ASSERT_TRUE(client_.Connect(sim_.RelayPort()));
  ASSERT_EQ(Login(1002, "other"), 3);
  EXPECT_EQ(Read(1204, 0).status, 1);
  ASSERT_TRUE(client_.Connect(sim_.RelayPort()));
  ASSERT_EQ(Login(1001, "secret"), 3);
  EXPECT_EQ(NumberOf(Read(1204, 0).record), 5u);
}

TEST_F(SimRelayTest, NoTablesWithoutAnAcceptedLogin) {
  const Bytes read = MakeFrame(1204, OpReadRecord, 4, Le32(0));
  ASSERT_TRUE(client_.Send(read));
  EXPECT_TRUE(client_.ReceiveFor(200).empty());
  ASSERT_EQ(Login(1001, "wrong"), 5);
  ASSERT_TRUE(client_.Send(read));
  EXPECT_TRUE(client_.ReceiveFor(200).empty());
  EXPECT_EQ(sim_.Relay()->GetCounters().first_frames.at(0), read);
}

}  // namespace
}  // namespace veltrax::testing
