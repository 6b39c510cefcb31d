// The probes a host makes of its scales before a job, against scripted
// peers on 127.0.0.1: what each connection came to, and the relay's answer
// to one login.
#ifndef _WIN32

#include "protocol/connection_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/login.h"
#include "protocol/transfer_frame.h"
#include "support/loopback_peer.h"

namespace veltrax {
namespace {

using testing::Bytes;
using testing::LoopbackPeer;
using testing::PeerLink;
using testing::RefusingPort;

constexpr uint32_t kWaitMs = 2000;

TEST(ConnectionProbe, SaysWhatTheConnectionCameTo) {
  LoopbackPeer listening([](PeerLink& link) { link.ReceiveUntilQuiet(200); });
  RefusingPort refusing;
  struct Case {
    const char* name;
    std::string address;
    int port;
    ConnectOutcome outcome;
  };
  const Case cases[] = {
      {"listening", "127.0.0.1", listening.Port(), ConnectOutcome::Answered},
      {"refusing", "127.0.0.1", refusing.Port(), ConnectOutcome::Refused},
      {"a name", "localhost", listening.Port(), ConnectOutcome::Unusable},
      {"no address", "", listening.Port(), ConnectOutcome::Unusable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConnectProbe probe = ProbeConnect(platform::SystemEnv(), c.address, c.port, kWaitMs);
    EXPECT_EQ(probe.outcome, c.outcome);
    EXPECT_LT(probe.milliseconds, kWaitMs);
  }
  // The connection was made and closed, and nothing was sent on it.
  ASSERT_TRUE(listening.WaitFinished(1));
  EXPECT_EQ(listening.Accepted(), 1);
}

// The relay reads one login frame and answers it with result.
Bytes Answer(int32_t result) {
  Bytes frame(41, 0);
  BuildLoginFrame(9, "x", frame.data());
  PutI32Le(&frame[31], result);
  SealFrame(frame.data(), frame.size());
  return frame;
}

TEST(RelayLoginProbe, OneLoginAndTheRelaysAnswer) {
  struct Case {
    int32_t result;
    RelayLoginProbe probe;
  };
  const Case cases[] = {
      {kLoginAccepted, RelayLoginProbe::Accepted},
      {kLoginNotRegistered, RelayLoginProbe::NotRegistered},
      {kLoginWrongPassword, RelayLoginProbe::WrongPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Bytes login;
    LoopbackPeer relay([&](PeerLink& link) {
      login = link.ReceiveUntilQuiet(300);
      link.Send(Answer(c.result));
      link.ReceiveUntilQuiet(300);
    });
    EXPECT_EQ(ProbeRelayLogin(platform::SystemEnv(), "127.0.0.1", relay.Port(), 4711,
                              "probe-secret", kWaitMs),
              c.probe);
    ASSERT_TRUE(relay.WaitFinished(1));
    // One login frame, carrying the scale and its password, and nothing else.
    ASSERT_GE(login.size(), frame_layout::kPayload + 4);
    EXPECT_EQ(login.size(), FrameWireSize(login.data()));
    EXPECT_EQ(GetU32Le(login.data() + frame_layout::kPayload), 4711u);
    EXPECT_NE(std::string(login.begin(), login.end()).find("probe-secret"), std::string::npos);
  }
}

TEST(RelayLoginProbe, NoConnectionOrNoAnswerIsSaidSo) {
  RefusingPort refusing;
  EXPECT_EQ(ProbeRelayLogin(platform::SystemEnv(), "127.0.0.1", refusing.Port(), 4711, "pw", 500),
            RelayLoginProbe::NotConnected);
  LoopbackPeer silent([](PeerLink& link) { link.ReceiveUntilQuiet(3000); });
  EXPECT_EQ(ProbeRelayLogin(platform::SystemEnv(), "127.0.0.1", silent.Port(), 4711, "pw", kWaitMs),
            RelayLoginProbe::NoAnswer);
}

TEST(RelayHost, ADottedAddressResolvesToItselfAndNoAddressToNothing) {
  EXPECT_EQ(ResolveRelayHost(platform::SystemEnv(), "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ResolveRelayHost(platform::SystemEnv(), ""), "");
}

}  // namespace
}  // namespace veltrax

#endif  // _WIN32
