// The two routes to a scale, against scripted scales in virtual time: what
// each looks up and sends to make a connection ready, how long the answers
// a connection owes are waited for, and what becomes of a debt after that.
#include "protocol/scale_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/login.h"
#include "protocol/reply.h"
#include "protocol/transfer_frame.h"
#include "settings/address_book.h"
#include "settings/scale_limits.h"
#include "support/sim_scripted_scale.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"

namespace veltrax {
namespace {

using testing::Bytes;
using testing::ScriptedScale;
using testing::VirtualWorld;

constexpr const char* kLocal = "127.0.0.1";

// A one-record request for table 1207.
Bytes Request() {
  Bytes frame(kFrameBlockSize, 0);
  BuildFrameHeader(frame.data(), 1207, 4, OpReadRecord, 1);
  SealFrame(frame.data(), frame.size());
  frame.resize(FrameWireSize(frame.data()));
  return frame;
}

// The relay's plain answer to a login.
Bytes LoginAnswer(int32_t result) {
  Bytes frame(login_layout::kFrameSize, 0);
  BuildFrameHeader(frame.data(), kLoginCommand, login_layout::kRecordSize, OpWrite, 1);
  PutI32Le(frame.data() + login_layout::kResultInFrame, result);
  SealFrame(frame.data(), frame.size());
  return frame;
}

// The password field of a login frame, as sent.
std::string PasswordSent(const Bytes& login) {
  const auto at = login.begin() + frame_layout::kPayload + login_layout::kPassword;
  return std::string(at, at + login_layout::kPasswordSize);
}

// A connection to scale that owes one answer: its message went out and the
// scale kept quiet.
void OweOneAnswer(TcpClient& socket, const ScriptedScale& scale) {
  ASSERT_EQ(socket.Connect(kLocal, scale.Port(), kConnectTimeoutMs), TcpClient::kConnected);
  const Bytes request = Request();
  std::vector<uint8_t> reply(kFrameBlockSize);
  EXPECT_EQ(socket.SendAndReceive(request.data(), static_cast<int>(request.size()), reply.data(),
                                  static_cast<int>(reply.size()), 500),
            TcpClient::kTimedOut);
  ASSERT_EQ(socket.Owed(), 1);
  socket.NewMessage();
}

TEST(ScaleRoute, ADirectRouteLooksNothingUpAndNeverLogsIn) {
  VirtualWorld world;
  ScriptedScale scale(world, [](const Bytes&, size_t) { return std::vector<Bytes>{}; });
  const DirectRoute route(kLocal, scale.Port());
  EXPECT_EQ(route.Port(), scale.Port());
  EXPECT_TRUE(route.Reopens());

  world.Run([&] {
    // Even a name stays as it is: a direct route's host is an address.
    std::string address;
    EXPECT_TRUE(DirectRoute("scale.example", 1).Resolve(world.Env(), address));
    EXPECT_EQ(address, "scale.example");

    TcpClient socket(world.Env(), ReplyFraming());
    ASSERT_TRUE(route.Resolve(world.Env(), address));
    ASSERT_TRUE(OpenConnection(socket, address.c_str(), route.Port()));
    const uint64_t connected = world.Now();
    EXPECT_EQ(route.LogIn(world.Env(), socket, kSendLoginAttempts, nullptr),
              LoginOutcome::Accepted);
    EXPECT_EQ(world.Now(), connected) << "a direct route waits for no login";
  });
  EXPECT_TRUE(scale.Frames().empty());
}

TEST(ScaleRoute, ARelayedRouteLogsInWithTheScalesIdentifierAndPassword) {
  VirtualWorld world;
  ScriptedScale relay(world, [](const Bytes& frame, size_t) {
    return GetU16Le(frame.data() + frame_layout::kCommand) == kLoginCommand
               ? std::vector<Bytes>{LoginAnswer(kLoginAccepted)}
               : std::vector<Bytes>{};
  });
  const RelayedRoute route(kLocal, relay.Port(), 4711, "  secret ");
  EXPECT_EQ(route.Host(), kLocal);
  EXPECT_EQ(route.Port(), relay.Port());
  EXPECT_EQ(route.ScaleId(), 4711u);
  EXPECT_FALSE(route.Reopens());

  world.Run([&] {
    TcpClient socket(world.Env(), ReplyFraming());
    std::string address;
    ASSERT_TRUE(route.Resolve(world.Env(), address));
    EXPECT_EQ(address, kLocal);
    ASSERT_TRUE(OpenConnection(socket, address.c_str(), route.Port()));
    EXPECT_EQ(route.LogIn(world.Env(), socket, kSendLoginAttempts, nullptr),
              LoginOutcome::Accepted);
  });
  const std::vector<ScriptedScale::Received> got = relay.Frames();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].frame.size(), login_layout::kFrameSize);
  EXPECT_EQ(GetU16Le(got[0].frame.data() + frame_layout::kCommand), kLoginCommand);
  EXPECT_EQ(GetU32Le(got[0].frame.data() + frame_layout::kPayload + login_layout::kScaleId), 4711u);
  EXPECT_EQ(PasswordSent(got[0].frame), std::string("secret\0\0\0\0\0\0", 12));
}

TEST(ScaleRoute, ARelayNameThatDoesNotResolveFailsTheLookup) {
  VirtualWorld world;
  const RelayedRoute route("relay.invalid", settings::kRelayPort, 1, "pw");
  std::string address = "left over";
  EXPECT_FALSE(world.Run([&] { return route.Resolve(world.Env(), address); }));
  EXPECT_EQ(address, "");
}

// A WAN job without RelayHost routes through the built-in name, which must
// arrive whole.
TEST(ScaleRoute, TheBuiltInRelayHostArrivesWhole) {
  const testing::TempDir dir;
  const settings::AddressBook no_file(platform::SystemEnv(), dir.Path16() + u"ScaleAddress.ini",
                                      u"");
  const std::string built_in = no_file.LoadScaleSettings().relay_host;
  ASSERT_FALSE(built_in.empty());
  EXPECT_EQ(RelayedRoute(built_in, settings::kRelayPort, 1, "pw").Host(), built_in);
}

TEST(ScaleRoute, HostsAndPasswordsAreKeptToTheirBounds) {
  EXPECT_EQ(DirectRoute(std::string(25, 'h'), 1).Host(), std::string(kMaxHostBytes, 'h'));
  EXPECT_EQ(DirectRoute(std::string("10.0.0.1\0junk", 13), 1).Host(), "10.0.0.1");
  EXPECT_EQ(RelayedRoute(std::string(25, 'r'), settings::kRelayPort, 1, "pw").Host(),
            std::string(kMaxHostBytes, 'r'));

  // What reaches the login: the password cut to 32 bytes, then trimmed at
  // both ends, then its first 12 bytes.
  struct Case {
    std::string password;
    std::string sent;
  } cases[] = {
      {std::string(" \t se cret\r\n\0\x01 ", 15), std::string("se cret\0\0\0\0\0", 12)},
      {std::string(40, 'p'), std::string(12, 'p')},
      // Cut before it is trimmed: 32 blanks and then text leave nothing, as
      // a 32-byte field would.
      {std::string(32, ' ') + "late", std::string(12, '\0')},
  };
  for (const Case& c : cases) {
    VirtualWorld world;
    ScriptedScale relay(world, [](const Bytes&, size_t) {
      return std::vector<Bytes>{LoginAnswer(kLoginAccepted)};
    });
    const RelayedRoute route(kLocal, relay.Port(), 1, c.password);
    world.Run([&] {
      TcpClient socket(world.Env(), ReplyFraming());
      ASSERT_TRUE(OpenConnection(socket, kLocal, route.Port()));
      EXPECT_EQ(route.LogIn(world.Env(), socket, 1, nullptr), LoginOutcome::Accepted);
    });
    ASSERT_EQ(relay.Frames().size(), 1u);
    EXPECT_EQ(PasswordSent(relay.Frames()[0].frame), c.sent) << c.password;
  }
}

TEST(ScaleRoute, TheWaitForAnswersOwedIsEachRoutesOwn) {
  const DirectRoute direct(kLocal, 3001);
  const RelayedRoute relayed(kLocal, settings::kRelayPort, 1, "pw");
  struct Case {
    const ScaleRoute& route;
    uint32_t timeout_ms;
    uint32_t slowest_ms;
    uint32_t wait_ms;
  } cases[] = {
      // Direct: three times the slowest answer, at least 200 ms, at most a
      // second and the message's time-out.
      {direct, 5000, 0, 200},
      {direct, 5000, 60, 200},
      {direct, 5000, 100, 300},
      {direct, 5000, 334, 1000},
      {direct, 5000, 4000, 1000},
      {direct, 150, 0, 150},
      {direct, 250, 100, 250},
      // Relayed: at least a second, longer for a scale seen to take longer,
      // at most the message's time-out.
      {relayed, 5000, 0, 1000},
      {relayed, 5000, 1500, 1500},
      {relayed, 2000, 3000, 2000},
      {relayed, 500, 0, 500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.route.OwedWaitMs(c.timeout_ms, c.slowest_ms), c.wait_ms)
        << (&c.route == &direct ? "direct " : "relayed ") << c.timeout_ms << " " << c.slowest_ms;
  }
}

TEST(ScaleRoute, ADirectRouteSettlesADebtWithANewConnection) {
  VirtualWorld world;
  ScriptedScale scale(world, [](const Bytes&, size_t) { return std::vector<Bytes>{}; });
  const DirectRoute route(kLocal, scale.Port());
  world.Run([&] {
    TcpClient socket(world.Env(), ReplyFraming());
    OweOneAnswer(socket, scale);
    route.SettleOwed(socket, kLocal, kSendReconnectCalls);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(socket.Owed(), 0);
  });
  EXPECT_EQ(scale.Connections(), 2);
}

TEST(ScaleRoute, ARelayedRouteWritesADebtOffOnTheSameConnection) {
  VirtualWorld world;
  ScriptedScale relay(world, [](const Bytes&, size_t) { return std::vector<Bytes>{}; });
  const RelayedRoute route(kLocal, relay.Port(), 1, "pw");
  world.Run([&] {
    TcpClient socket(world.Env(), ReplyFraming());
    OweOneAnswer(socket, relay);
    const uint64_t before = world.Now();
    route.SettleOwed(socket, kLocal, kSendReconnectCalls);
    EXPECT_TRUE(socket.IsOpen());
    EXPECT_EQ(socket.Owed(), 0);
    EXPECT_EQ(world.Now(), before) << "writing a debt off costs no time";
  });
  EXPECT_EQ(relay.Connections(), 1);
}

TEST(ScaleRoute, ARelayedRouteLeavesNoPasswordInItsStorage) {
  const std::string secret = "Pw-7Q2z";
  alignas(RelayedRoute) unsigned char storage[sizeof(RelayedRoute)];
  const auto holds_secret = [&] {
    return std::search(storage, storage + sizeof storage, secret.begin(), secret.end()) !=
           storage + sizeof storage;
  };
  RelayedRoute* route = new (storage) RelayedRoute(kLocal, settings::kRelayPort, 1, secret);
  // A short password sits inside the object itself.
  ASSERT_TRUE(holds_secret());
  route->~RelayedRoute();
  EXPECT_FALSE(holds_secret());
}

}  // namespace
}  // namespace veltrax
