/*
 * Checks how a client opens and repeats connections, resolves a host name and logs in to a relay,
 * over real loopback sockets. A scripted peer plays the other side, while the test drives a
 * TcpClient and then compares outcomes, received bytes and elapsed time. The client closes its
 * socket before the test waits for a peer to finish, because the peers go on reading until their
 * connection is quiet or closed. Lower time bounds show that pauses and repeated tries really took
 * place.
 */
#ifndef _WIN32

#include "protocol/connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/login.h"
#include "protocol/reply.h"
#include "support/fast_ticks.h"
#include "support/loopback_peer.h"

namespace veltrax {
namespace {

using testing::Bytes;
using testing::LoopbackPeer;
using testing::PeerLink;
using testing::RefusingPort;

// A steady clock keeps the measured spans right when the wall clock is set during a test.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TEST(OpenConnection, RefusedPortFailsAfterThreeCalls) {
  RefusingPort refusing;
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  const int64_t start = NowMs();
  EXPECT_FALSE(OpenConnection(socket, "127.0.0.1", refusing.Port()));
  // A refused Connect takes at least 880 ms with its three tries, so fewer than 2,640 ms would
  // mean that a call or a try was left out.
  EXPECT_GE(NowMs() - start, 3 * 880) << "three Connect calls of three tries each";
  EXPECT_FALSE(socket.IsOpen());
}

TEST(OpenConnection, ConnectsAndEmptyHostFails) {
  LoopbackPeer peer([](PeerLink& link) { link.ReceiveUntilQuiet(2000); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  EXPECT_TRUE(OpenConnection(socket, "127.0.0.1", peer.Port()));
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();

  // A relay name without an IPv4 address leaves the host empty.
  EXPECT_FALSE(OpenConnection(socket, "", peer.Port()));
}

TEST(Reconnect, ClosesConnectsAgainAndSpendsOneUnit) {
  LoopbackPeer peer([](PeerLink& link) { link.ReceiveUntilQuiet(2000); });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  // The budget goes down by one for each Reconnect, not for each Connect inside it: the second
  // Reconnect below makes two Connect calls, yet the budget ends at the start value less 2.
  int budget = kReconnectBudgetStart;
  EXPECT_TRUE(Reconnect(socket, "127.0.0.1", peer.Port(), kSendReconnectCalls, budget));
  EXPECT_EQ(budget, kReconnectBudgetStart - 1);
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();
  EXPECT_TRUE(peer.WaitFinished(2)) << "the first connection was closed, a second one made";
  EXPECT_EQ(peer.Accepted(), 2);

  RefusingPort refusing;
  const int64_t start = NowMs();
  EXPECT_FALSE(Reconnect(socket, "127.0.0.1", refusing.Port(), 2, budget));
  EXPECT_GE(NowMs() - start, 2 * 880) << "two Connect calls";
  EXPECT_EQ(budget, kReconnectBudgetStart - 2);
  EXPECT_FALSE(socket.IsOpen());
}

TEST(ResolveHost, FirstIpv4AddressInDottedForm) {
  const struct {
    const char* name;
    bool resolves;
    const char* address;
  } cases[] = {
      {"localhost", true, "127.0.0.1"},
      {"127.0.0.1", true, "127.0.0.1"},
      {"relay.no-such-name.invalid", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    char address[kResolvedAddressSize];
    // The filler shows that the function ends the text itself and that a failed lookup leaves an
    // empty string rather than old content.
    std::memset(address, 'x', sizeof address);
    EXPECT_EQ(ResolveHost(platform::SystemEnv(), c.name, address), c.resolves) << c.name;
    EXPECT_STREQ(address, c.address) << c.name;
  }
}

// The relay's answer to a login: a plain frame with the given LoginResult.
Bytes Answer(int32_t result) {
  // The frame is built in a full block and cut to the 41 bytes of a login frame at the end.
  Bytes frame(kFrameBlockSize, 0);
  BuildLoginFrame(0, "", frame.data());
  // The result overwrites four bytes of a finished frame, so the frame has to be sealed again
  // afterwards.
  PutI32Le(&frame[31], result);
  SealFrame(frame.data());
  frame.resize(41);
  return frame;
}

// Fourteen bytes that form a whole frame (Length 5) but no usable answer.
Bytes FourteenByteFrame() {
  Bytes frame(14, 0);
  frame[0] = 2;
  frame[1] = 5;
  return frame;
}

// A silent attempt: the relay reads the login and never answers.
const Bytes kSilence;

// A relay that reads one 41-byte login per scripted answer and sends the
// answer; afterwards it keeps whatever else arrives, so extra attempts show.
class ScriptedRelay {
 public:
  explicit ScriptedRelay(std::vector<Bytes> answers)
      : answers_(std::move(answers)), peer_([this](PeerLink& link) { Play(link); }) {}

  int Port() const { return peer_.Port(); }
  // Every byte the relay received, once the client has closed.
  Bytes Received() {
    EXPECT_TRUE(peer_.WaitFinished(1));
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  void Play(PeerLink& link) {
    for (const Bytes& answer : answers_) {
      // One login is read before each answer, which ties every answer to its own attempt.
      Keep(link.Receive(41));
      // An empty answer ends the script, but the relay goes on reading below, so a login sent
      // after the silence would still be recorded.
      if (answer.empty()) break;
      link.Send(answer);
    }
    Keep(link.ReceiveUntilQuiet(4000));
  }
  void Keep(const Bytes& bytes) {
    // The peer adds bytes while the test may ask for them, so both sides take the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    received_.insert(received_.end(), bytes.begin(), bytes.end());
  }

  std::vector<Bytes> answers_;
  std::mutex mutex_;
  Bytes received_;
  // Declared last, so that it is built after the members Play uses and destroyed before them.
  LoopbackPeer peer_;
};

TEST(RelayLogin, OutcomesOfScriptedRelays) {
  // An accepting answer with the reply mark in front, 42 bytes long. It must not count as
  // accepted, so the case that uses it needs a second login.
  Bytes marked = {kReplyMark};
  const Bytes accepted = Answer(kLoginAccepted);
  marked.insert(marked.end(), accepted.begin(), accepted.end());

  const struct {
    const char* what;
    std::vector<Bytes> answers;
    int attempts;
    LoginOutcome outcome;
    size_t logins_sent;
    // Each answer that does not settle the login costs a pause of 200 ms, even after the last
    // attempt: three results of 6 take at least 600 ms. A silent relay costs the 1,000 ms wait for
    // an answer instead.
    int64_t at_least_ms;
  } cases[] = {
      {"accepted at once", {Answer(3)}, 5, LoginOutcome::Accepted, 1, 0},
      {"two 14-byte replies, then accepted",
       {FourteenByteFrame(), Bytes(14, 0), Answer(3)},
       5,
       LoginOutcome::Accepted,
       3,
       2 * 200},
      {"an answer with ReplyMark is no login answer",
       {marked, Answer(3)},
       3,
       LoginOutcome::Accepted,
       2,
       200},
      {"not registered", {Answer(4)}, 3, LoginOutcome::NotRegistered, 1, 0},
      {"wrong password", {Answer(5)}, 5, LoginOutcome::WrongPassword, 1, 0},
      {"result 6 on every attempt of a receive job",
       {Answer(6), Answer(6), Answer(6)},
       kReceiveLoginAttempts,
       LoginOutcome::AttemptsRunOut,
       3,
       3 * 200},
      {"result 0 on every attempt of a send job",
       {Answer(0), Answer(0), Answer(0), Answer(0), Answer(0)},
       kSendLoginAttempts,
       LoginOutcome::AttemptsRunOut,
       5,
       5 * 200},
      {"no answer ends the login at once", {kSilence}, 5, LoginOutcome::NoAnswer, 1, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRelay relay(c.answers);
    TcpClient socket(platform::SystemEnv(), ReplyFraming());
    ASSERT_EQ(socket.Connect("127.0.0.1", relay.Port(), 1000), 0);
    const int64_t start = NowMs();
    EXPECT_EQ(RelayLogin(platform::SystemEnv(), socket, 0x00ABCDEF, "  pw-of-scale7 ", c.attempts),
              c.outcome);
    EXPECT_GE(NowMs() - start, c.at_least_ms);
    socket.Close();

    uint8_t expected[41];
    // The expected password has no outer blanks, although the login is given some, so the login
    // has to trim it.
    BuildLoginFrame(0x00ABCDEF, "pw-of-scale7", expected);
    const Bytes received = relay.Received();
    // The size is checked first because the loop slices 41 bytes for each login; the second one
    // covers the bytes 41 to 81.
    ASSERT_EQ(received.size(), 41 * c.logins_sent) << "one login frame per attempt, nothing else";
    for (size_t i = 0; i < c.logins_sent; ++i) {
      EXPECT_EQ(Bytes(received.begin() + 41 * i, received.begin() + 41 * (i + 1)),
                Bytes(expected, expected + 41));
    }
  }
}

TEST(RelayLogin, TransferGoesOnOverTheLoggedInConnection) {
  const Bytes request = {2, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0x04, 0xE3, 0x0D, 0, 0, 0, 0x12, 0x34};
  const Bytes ack = {kReplyMark, 2, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0x04, 0xE0, 0x4D, 0, 0, 0, 0, 0};
  Bytes after_login;
  LoopbackPeer peer([&](PeerLink& link) {
    link.Receive(41);
    link.Send(Answer(kLoginAccepted));
    // The peer fills this in on its own side, so the test looks at it only after WaitFinished.
    after_login = link.Receive(request.size());
    link.Send(ack);
    link.ReceiveUntilQuiet(2000);
  });
  TcpClient socket(platform::SystemEnv(), ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", peer.Port(), 1000), 0);
  ASSERT_EQ(RelayLogin(platform::SystemEnv(), socket, 7, "pw", kSendLoginAttempts),
            LoginOutcome::Accepted);
  uint8_t reply[kFrameBlockSize];
  // The reply is the mark followed by a 17-byte frame. Bytes of the login answer left unread would
  // appear in front of it and spoil both checks.
  ASSERT_EQ(socket.SendAndReceive(request.data(), 17, reply, sizeof reply, 1000), 18);
  EXPECT_TRUE(IsValidReply(reply, 18));
  socket.Close();
  ASSERT_TRUE(peer.WaitFinished(1));
  EXPECT_EQ(after_login, request);
}

TEST(RelayLogin, NoAttemptStartsOnceTheOverallLimitHasPassed) {
  ScriptedRelay relay({Answer(kLoginAccepted)});
  // Once the login starts, every reading of the counter finds 10.5 s more
  // gone by.
  bool login = false;
  // This start is 4,096 ms before the wrap, so the first reading during the login gives 10,500 -
  // 4,096 = 6,404.
  uint32_t now = 0xFFFFF000u;  // and the counter wraps on the way
  // Connect still runs on the real counter; only the login sees the jumps.
  testing::TickSourceEnv env(
      [&] { return login ? now += 10500 : platform::SystemEnv().TickCount(); });
  TcpClient socket(env, ReplyFraming());
  ASSERT_EQ(socket.Connect("127.0.0.1", relay.Port(), 1000), 0);
  login = true;
  EXPECT_EQ(RelayLogin(env, socket, 7, "pw", kSendLoginAttempts), LoginOutcome::TimedOut);
  login = false;
  socket.Close();
  // The limit is checked before a frame is sent, so the relay must not have received a single
  // byte.
  EXPECT_TRUE(relay.Received().empty());
}

}  // namespace
}  // namespace veltrax

#endif  // _WIN32
