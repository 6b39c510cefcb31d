// The routes a job start gives its rows: every scale of a direct job at its
// own address and port, with no login; the one row of a relay job through
// the relay host on the relay's port, logged in as the scale.
#include "controller/row_routes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "controller/interface_texts.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::ScopedRecorder;

TEST(RowRoutes, ADirectJobsRowsGoToEachScalesOwnAddressAndPort) {
  HostFolder folder(
      "[Scale]\nLANMode=1\nScaleID=77\nPwd=Zq9secret\n"
      "[1]\nIP= 010.0.0.001 \nPORT=4001\n[2]\nIP=10.0.0.2\nPORT=65535\n[3]\nIP=999.0.0.1\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  Job& job = call->job;
  job.LoadScaleSettings();
  const RowRoutes& routes = RowRoutesOf(job.settings);
  const std::string list = "1,2,3";
  ASSERT_EQ(routes.SettleRows(job, *call->dialog, &list, 0, false), std::nullopt);
  ASSERT_EQ(job.scale_count, 3);
  // No relay login stays with a job that goes to its scales directly.
  EXPECT_EQ(job.settings.scale_id, 0u);
  EXPECT_EQ(job.settings.scale_password, "");

  const RowRoute first = routes.RouteOf(job, job.rows[1]);
  ASSERT_NE(dynamic_cast<const DirectRoute*>(first.route.get()), nullptr);
  EXPECT_EQ(first.route->Host(), "10.0.0.1");
  EXPECT_EQ(first.route->Port(), 4001);

  struct Unusable {
    int row;
    std::u16string status;
    std::string reason;
  } unusable[] = {
      {2, texts::kRowBadPort, "port 65535 of scale 2 is unusable: a scale's port is 1 to 65534"},
      {3, texts::kRowBadAddress,
       "the address \"999.0.0.1\" of scale 3 is unusable: its part 1 (999) is above 254"},
  };
  for (const Unusable& u : unusable) {
    const RowRoute none = routes.RouteOf(job, job.rows[static_cast<size_t>(u.row)]);
    EXPECT_EQ(none.route, nullptr) << u.row;
    ASSERT_NE(none.status, nullptr) << u.row;
    EXPECT_EQ(none.status, u.status) << u.row;
    EXPECT_EQ(none.reason, u.reason) << u.row;
  }
}

TEST(RowRoutes, ARelayJobsOneRowGoesThroughTheRelayLoggedInAsTheScale) {
  HostFolder folder(
      "[Scale]\nLANMode=0\nScaleID=77\nPwd=Zq9secret\nRelayHost=relay.example\n"
      "[1]\nIP=10.0.0.1\nPORT=4001\n[2]\nIP=10.0.0.2\n");
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  Job& job = call->job;
  job.LoadScaleSettings();
  const RowRoutes& routes = RowRoutesOf(job.settings);
  // The scale list is not used: the relay forwards to one scale.
  const std::string list = "1,2";
  ASSERT_EQ(routes.SettleRows(job, *call->dialog, &list, 0, false), std::nullopt);
  ASSERT_EQ(job.scale_count, 1);

  const RowRoute row = routes.RouteOf(job, job.rows[1]);
  const auto* relayed = dynamic_cast<const RelayedRoute*>(row.route.get());
  ASSERT_NE(relayed, nullptr);
  EXPECT_EQ(relayed->Host(), "relay.example");
  EXPECT_EQ(relayed->Port(), 56666);
  EXPECT_EQ(relayed->ScaleId(), 77u);
}

TEST(RowRoutes, ARelayJobStartsOnlyWithItsLoginAndAUsableRelayHost) {
  struct Case {
    const char* name;
    std::string scale;  // [Scale] lines after LANMode=0
    std::optional<std::string> refusal;
    std::string relay_host;  // set after the settings are read
    std::string reason;      // empty: the row gets its route
  } cases[] = {
      {"NoScaleId", "Pwd=pw\n", " has no usable ScaleID under [Scale]", "relay.example", ""},
      {"NoPassword", "ScaleID=5\n", " has no Pwd under [Scale]", "relay.example", ""},
      {"NineteenCharacters", "ScaleID=5\nPwd=pw\n", std::nullopt, std::string(19, 'r'), ""},
      {"TwentyCharacters", "ScaleID=5\nPwd=pw\n", std::nullopt, std::string(20, 'r'),
       "the relay host name \"" + std::string(20, 'r') +
           "\" ([Scale] RelayHost) is unusable: it has 20 characters, and a job carries at most "
           "19"},
      {"Empty", "ScaleID=5\nPwd=pw\n", std::nullopt, "",
       "the relay host name ([Scale] RelayHost in ScaleAddress.ini) is empty"},
  };
  for (const Case& c : cases) {
    HostFolder folder("[Scale]\nLANMode=0\n" + c.scale);
    ScopedRecorder recorder;
    auto call = folder.MakeCall();
    Job& job = call->job;
    job.LoadScaleSettings();
    job.settings.relay_host = c.relay_host;
    const RowRoutes& routes = RowRoutesOf(job.settings);
    const std::optional<std::string> refusal =
        routes.SettleRows(job, *call->dialog, nullptr, 1, true);
    if (c.refusal) {
      ASSERT_TRUE(refusal.has_value()) << c.name;
      EXPECT_NE(refusal->find(*c.refusal), std::string::npos) << c.name << ": " << *refusal;
      EXPECT_EQ(job.scale_count, 0) << c.name;
      continue;
    }
    ASSERT_EQ(refusal, std::nullopt) << c.name;
    const RowRoute row = routes.RouteOf(job, job.rows[1]);
    EXPECT_EQ(row.route == nullptr, !c.reason.empty()) << c.name;
    EXPECT_EQ(row.reason, c.reason) << c.name;
    if (row.route) {
      EXPECT_EQ(row.route->Host(), c.relay_host) << c.name;
    } else {
      EXPECT_EQ(std::u16string(row.status), texts::kRowBadAddress) << c.name;
    }
  }
}

}  // namespace
}  // namespace veltrax
