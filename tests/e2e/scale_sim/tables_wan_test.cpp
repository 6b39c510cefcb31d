// WAN sends through the simulated relay server on 127.0.0.1: the job logs in
// with [Scale] ScaleID and Pwd and the logged-in scale's tables take the
// records; a wrong password fails the job.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "e2e/quick_recorder.h"
#include "e2e/scale_sim/table_jobs.h"

namespace veltrax::testing {
namespace {

constexpr uint32_t kScaleId = 1234;
constexpr uint32_t kOtherScaleId = 5678;

class WanSends : public TableJobs {
 protected:
  // The relay listens where every WAN job goes, port 56666. Tests that run
  // at the same time share that port, so the start waits for it to be free.
  void StartRelay(const std::string& password) {
    StartWanRelay(&relay_, {{kScaleId, "secret"}, {kOtherScaleId, "other"}});
    if (HasFatalFailure()) return;
    dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nScaleID=" + std::to_string(kScaleId) +
                                       "\r\nPwd=" + password + "\r\nRelayHost=127.0.0.1\r\n");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
    TableJobs::TearDown();
  }

  std::unique_ptr<sim::ScaleSim> relay_;
  QuickRecorder quick_;  // the dialog ends with its rows
};

TEST_F(WanSends, TheLoggedInScaleTakesTheRecords) {
  StartRelay("secret");
  if (HasFatalFailure()) return;
  // The list is not used in WAN mode: one job goes to the relay.
  EXPECT_EQ(SendDataToScale("1,2,3", 1207, ExampleFile("table_1207.gbk.txt").c_str(), 0), 0);
  const sim::Tables* mine = relay_->AccountTables(kScaleId);
  ASSERT_NE(mine, nullptr);
  const auto items = mine->Records(1207);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.begin()->first, 1001u);
  EXPECT_EQ(std::string(items.begin()->second.begin() + 4, items.begin()->second.begin() + 10),
            Gbk(u"鲜果01"));
  EXPECT_EQ(relay_->AccountTables(kOtherScaleId)->Count(1207), 0u);
  EXPECT_EQ(Result(1), "0");
  EXPECT_EQ(Result(2), "<no section>");
}

TEST_F(WanSends, AWrongPasswordFailsTheJob) {
  StartRelay("wrong");
  if (HasFatalFailure()) return;
  EXPECT_EQ(SendDataToScale("1", 1207, ExampleFile("table_1207.gbk.txt").c_str(), 0), -1);
  EXPECT_EQ(relay_->AccountTables(kScaleId)->Count(1207), 0u);
  EXPECT_EQ(Result(1), "8");
}

}  // namespace
}  // namespace veltrax::testing
