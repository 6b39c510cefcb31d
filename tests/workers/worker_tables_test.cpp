// The workers against the simulated scale, which reads frames its own way
// (scale-sim's tables, on the simulated network, in virtual time): a table
// sent is received back line for line, a deleted record is gone, and table
// 1999 blocks come back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handoff/worker_state.h"
#include "records/table_catalog.h"
#include "simulation/sim_scale.h"
#include "support/temp_dir.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/send_worker.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kTable1208 = 1208;
constexpr uint16_t kSize1208 = 868;

// A frame-file block holding one record of size bytes numbered number, its
// other bytes filled with fill.
std::string OneRecordBlock(uint16_t table, uint16_t size, uint32_t number, uint16_t operation,
                           uint8_t fill) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, table, size, operation, 1);
  for (size_t i = 4; i < size; ++i) f[frame_layout::kPayload + i] = fill;
  PutU32Le(f + frame_layout::kPayload, number);
  SealFrame(f);
  return block;
}

class WorkersOnSim : public ::testing::Test {
 protected:
  void SetUp() override { world_.Network().Listen(port_, &scale_); }

  ScaleJobFields Fields() { return LanFields(port_); }

  WorkerState Send(const std::string& file, int32_t frames) {
    dir_.Write("frames.tmp", file);
    ScaleJobFields f = Fields();
    f.file_path = dir_.File("frames.tmp");
    f.frame_count = frames;
    ReportLog log;
    return world_.Run([&] { return RunSendWorker(world_.Env(), WorkerJob(f), log.Reporter()); });
  }

  WorkerState Delete(const std::string& file, int32_t frames) {
    dir_.Write("delete.tmp", file);
    ScaleJobFields f = Fields();
    f.file_path = dir_.File("delete.tmp");
    f.frame_count = frames;
    ReportLog log;
    return world_.Run([&] { return RunDeleteWorker(world_.Env(), WorkerJob(f), log.Reporter()); });
  }

  // The received file and the final report; lines by the given writer, or
  // by the table's own.
  std::string Receive(int32_t table, Report* last, records::LineWriter writer = nullptr) {
    ScaleJobFields f = Fields();
    f.data_type = table;
    f.dest_file_name = dir_.File("out.txt");
    ReportLog log;
    world_.Run([&] {
      if (writer != nullptr)
        return RunReceiveWorker(world_.Env(), WorkerJob(f), log.Reporter(), writer);
      return RunReceiveWorker(world_.Env(), WorkerJob(f), log.Reporter());
    });
    *last = log.All().back();
    return dir_.Read("out.txt");
  }

  VirtualWorld world_;
  simulation::SimScale scale_{world_.Scheduler(), world_.Network(), 1, simulation::FaultProfile{}};
  const uint16_t port_ = world_.NewPort();
  TempDir dir_;
};

TEST_F(WorkersOnSim, SentRecordsComeBackAndDeletedOnesAreGone) {
  // Number, size and last byte of each record that comes back.
  const records::LineWriter number_size_last = [](const uint8_t* r, size_t size,
                                                  const records::LineContext&) {
    std::string t = std::to_string(GetU32Le(r)) + ":" + std::to_string(size) + ":" +
                    std::to_string(r[size - 1]);
    return std::u16string(t.begin(), t.end());
  };
  std::string file;
  for (uint32_t number : {5u, 6u, 9u}) {
    file += OneRecordBlock(kTable1208, kSize1208, number, OpWrite, uint8_t(number * 3));
  }
  ASSERT_EQ(Send(file, 3), WorkerState::Done);

  Report last{};
  std::u16string lines = u"5:868:15\r\n6:868:18\r\n9:868:27\r\n";
  EXPECT_EQ(Receive(kTable1208, &last, number_size_last), Utf16LeBytes(lines, true));
  EXPECT_EQ(last, (Report{WorkerState::Done, 0, 3}));

  ASSERT_EQ(Delete(OneRecordBlock(kTable1208, 4, 6, OpDelete, 0), 1), WorkerState::Done);
  EXPECT_EQ(Receive(kTable1208, &last, number_size_last),
            Utf16LeBytes(u"5:868:15\r\n9:868:27\r\n", true));
  EXPECT_EQ(last, (Report{WorkerState::Done, 0, 2}));
}

TEST_F(WorkersOnSim, BlocksComeBackByteForByte) {
  std::string file;
  std::string expected;
  for (uint32_t block = 0; block < 20; ++block) {
    file += OneRecordBlock(1999, 4 + 1024, block, OpWrite, uint8_t(block + 1));
    expected += std::string(1024, char(block + 1));
  }
  ASSERT_EQ(Send(file, 20), WorkerState::Done);

  Report last{};
  EXPECT_EQ(Receive(1999, &last), expected);
  EXPECT_EQ(last, (Report{WorkerState::Done, 0, 20}));
}

}  // namespace
}  // namespace veltrax::testing
