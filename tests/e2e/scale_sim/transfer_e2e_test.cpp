// Whole jobs through the exported functions, as a host calls them (the one
// whose clock is fixed through the call beneath them), against simulated
// scales on 127.0.0.1, each test in a fresh application folder.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "e2e/scale_sim/table_jobs.h"
#include "exports/transfer_call.h"
#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/clock_guard.h"
#include "support/recorder_view.h"
#include "support/temp_dir.h"
#include "veltrax.h"

namespace veltrax {
namespace {

class TransferJobs : public ::testing::Test {
 protected:
  // Starts `scales` simulated scales and writes their addresses; faults[k-1]
  // are scale k's starting faults.
  void StartScales(int scales, std::vector<sim::Faults> faults = {}) {
    StartScalesWithAddresses(sim_, dir_, scales, std::move(faults));
    if (HasFatalFailure()) return;
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    sim_.Stop();
    SetApplicationPath("");
    ShowTransferDialog();
  }

  static std::string PrebuiltFile(uint16_t table, uint32_t first, int frames, int per_frame) {
    return testing::PrebuiltFrames(table, first, frames, per_frame);
  }

  std::u16string Result(int scale) const {
    const std::string ini = dir_.Read("ScaleAddress.ini");
    const std::string head = "[" + std::to_string(scale) + "]";
    size_t at = ini.find(head);
    if (at == std::string::npos) return u"<no section>";
    size_t key = ini.find("RESULT=", at);
    if (key == std::string::npos) return u"<no key>";
    size_t end = ini.find_first_of("\r\n", key);
    std::string value = ini.substr(key + 7, end - key - 7);
    return std::u16string(value.begin(), value.end());
  }

  testing::TempDir dir_;
  sim::ScaleSim sim_;
};

TEST_F(TransferJobs, PrebuiltFrameFileReachesTwoScales) {
  StartScales(2);
  dir_.Write("frames.dat", PrebuiltFile(1210, 1, 3, 5));
  testing::ScopedRecorder recorder;
  EXPECT_EQ(SendDataToScale("1,2", 1210, dir_.File("frames.dat").c_str(), 1), 0);
  for (int k = 1; k <= 2; ++k) {
    const auto records = sim_.ScaleTables(k).Records(1210);
    ASSERT_EQ(records.size(), 15u) << "scale " << k;
    EXPECT_EQ(records.begin()->first, 1u);
    EXPECT_EQ(records.rbegin()->first, 15u);
    EXPECT_EQ(Result(k), u"0");
  }
  EXPECT_EQ(recorder->Cell(3, 1).substr(0, 11), u"下发成功, 15 条(");
  for (const std::u16string& caption : recorder->CaptionHistory()) EXPECT_NE(caption, u"完成");
}

TEST_F(TransferJobs, OneUnreachableScaleFailsTheJob) {
  sim::Faults refuse;
  refuse.refuse = true;
  StartScales(2, {sim::Faults{}, refuse});
  dir_.Write("frames.dat", PrebuiltFile(1210, 1, 1, 2));
  testing::ScopedRecorder recorder;
  EXPECT_EQ(SendDataToScale("1,2", 1210, dir_.File("frames.dat").c_str(), 1), -1);
  EXPECT_EQ(sim_.ScaleTables(1).Count(1210), 2u);
  EXPECT_EQ(Result(1), u"0");
  EXPECT_EQ(Result(2), u"4");
  EXPECT_EQ(recorder->Cell(3, 2), u"连接异常");
  EXPECT_EQ(recorder->CaptionHistory().back(), u"完成");
}

TEST_F(TransferJobs, HiddenJobStillEndsByItself) {
  StartScales(1);
  dir_.Write("frames.dat", PrebuiltFile(1210, 7, 1, 1));
  DoNotShowTransferDialog();
  testing::ScopedRecorder recorder;
  EXPECT_EQ(SendDataToScale("1", 1210, dir_.File("frames.dat").c_str(), 1), 0);
  EXPECT_FALSE(recorder->Visible());
  EXPECT_EQ(sim_.ScaleTables(1).Count(1210), 1u);
}

TEST_F(TransferJobs, ClockIsSetWithoutADataFile) {
  StartScales(2);
  testing::FixedClockEnv env(2026, 3, 5, 14, 7, 9);
  testing::ScopedRecorder recorder;
  EXPECT_EQ(SendCall(env, "1,2", 1238, "", 0, 0, false), 0);
  for (int k = 1; k <= 2; ++k) {
    const auto clock = sim_.ScaleTables(k).Clock();
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->day, 5);
    EXPECT_EQ(clock->month, 3);
    EXPECT_EQ(clock->year_of_century, 26);
    EXPECT_EQ(clock->hour, 14);
    EXPECT_EQ(clock->minute, 7);
    EXPECT_EQ(clock->second, 9);
  }
}

TEST_F(TransferJobs, DeleteARangeThenTheWholeTable) {
  StartScales(1);
  for (uint32_t n = 1; n <= 8; ++n) {
    std::vector<uint8_t> record(868, 0);
    PutU32Le(record.data(), n);
    sim_.ScaleTables(1).Put(1208, record);
  }
  testing::ScopedRecorder recorder;
  EXPECT_EQ(DeleteDataFromScale("1", 1208, 3, 5), 0);
  std::vector<uint32_t> left;
  for (const auto& [number, record] : sim_.ScaleTables(1).Records(1208)) left.push_back(number);
  EXPECT_EQ(left, (std::vector<uint32_t>{1, 2, 6, 7, 8}));
  EXPECT_EQ(recorder->Cell(3, 1).substr(0, 6), u"删除成功!(");

  EXPECT_EQ(DeleteDataFromScale("1", 1208, 0, 0), 0);
  EXPECT_EQ(sim_.ScaleTables(1).Count(1208), 0u);
}

TEST_F(TransferJobs, BinaryBlocksTravelBothWays) {
  StartScales(1);
  std::string data(3 * 1024 + 100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  dir_.Write("blob.bin", data);
  testing::ScopedRecorder recorder;
  EXPECT_EQ(SendDataToScale("1", 1999, dir_.File("blob.bin").c_str(), 1), 0);
  EXPECT_EQ(sim_.ScaleTables(1).Blocks().size(), 3u);

  EXPECT_EQ(RecvDataFromScale(1, 1999, 0, 0, dir_.File("back.bin").c_str()), 0);
  // The rest behind the last whole block is not sent.
  EXPECT_EQ(dir_.Read("back.bin"), data.substr(0, 3 * 1024));
  EXPECT_EQ(recorder->Cell(3, 1).substr(0, 10), u"回收成功!(3kb,");
}

}  // namespace
}  // namespace veltrax
