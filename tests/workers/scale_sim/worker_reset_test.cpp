// Workers against a scale that closes or resets the connection after
// answering: each attempt on the dead connection fails at once, and then the
// reconnect rules apply as they stand (send and receive reconnect and go on;
// delete has no reconnection, so its row fails).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "job/worker_state.h"
#include "platform/system_env.h"
#include "scale-sim/scale_sim.h"
#include "support/temp_dir.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/send_worker.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kTable = 1204;
constexpr uint16_t kRecordSize = 52;
constexpr uint32_t kRecords = 3;

enum class Kind { Send, Receive, Delete };

// A frame-file block of one record numbered number.
std::string NumberedBlock(uint32_t number, uint16_t size, uint16_t operation) {
  std::string block = FrameBlock(kTable, size, 1, operation);
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  PutU32Le(f + frame_layout::kPayload, number);
  SealFrame(f);
  return block;
}

struct Outcome {
  Report last;
  double seconds;
  uint64_t connections;
};

class AcrossAReset : public ::testing::Test {
 protected:
  // One job of kind against a fresh scale whose faults are fault ("" for a
  // sound scale); its records 1..3 are there for a receive and a delete.
  Outcome Run(Kind kind, const std::string& fault) {
    sim::ScaleSim sim;
    sim::SimConfig config;
    config.scale_ports = {0};
    EXPECT_EQ(sim.Start(config), 0);
    if (!fault.empty()) {
      sim::Faults faults;
      EXPECT_TRUE(sim::ApplyFault(fault, &faults)) << fault;
      sim.Scale(1).SetFaults(faults);
    }
    std::string file;
    for (uint32_t n = 1; n <= kRecords; ++n) {
      if (kind != Kind::Send) sim.ScaleTables(1).Put(kTable, NumberedRecord(n, kRecordSize));
      file += kind == Kind::Send ? NumberedBlock(n, kRecordSize, OpWrite)
                                 : NumberedBlock(n, 4, OpDelete);
    }
    ScaleJobFields f = LanFields(sim.ScalePort(1));
    f.FrameCount = kRecords;
    f.DataType = kTable;
    f.FilePath = dir_.File("frames.tmp");
    f.DestFileName = dir_.File("out.txt");
    dir_.Write("frames.tmp", file);
    ReportLog log;
    const auto start = std::chrono::steady_clock::now();
    switch (kind) {
      case Kind::Send:
        RunSendWorker(TestEnv(), WorkerJob(f), log.Reporter());
        break;
      case Kind::Receive:
        RunReceiveWorker(TestEnv(), WorkerJob(f), log.Reporter());
        break;
      case Kind::Delete:
        RunDeleteWorker(TestEnv(), WorkerJob(f), log.Reporter());
        break;
    }
    Outcome outcome{log.All().back(), SecondsSince(start), sim.Scale(1).GetCounters().connections};
    if (kind == Kind::Send && outcome.last.state == Done) {
      for (uint32_t n = 1; n <= kRecords; ++n) {
        EXPECT_TRUE(sim.ScaleTables(1).Record(kTable, n).has_value()) << "record " << n;
      }
    }
    return outcome;
  }

  TempDir dir_;
};

TEST_F(AcrossAReset, EachAttemptFailsAtOnceAndTheReconnectRulesApply) {
  const struct {
    const char* what;
    Kind kind;
    Report last;           // the final report with the fault
    uint64_t connections;  // with the fault
  } cases[] = {
      {"send", Kind::Send, {Done, 1000, 3}, 2},
      {"receive", Kind::Receive, {Done, 0, 3}, 2},
      {"delete: no reconnection", Kind::Delete, {TransferFailed, 0, 2}, 1},
  };
  for (const auto& c : cases) {
    const Outcome sound = Run(c.kind, "");
    ASSERT_EQ(sound.connections, 1u) << c.what;
    for (const char* fault : {"reset-after=2", "close-after=2"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + fault);
      const Outcome faulted = Run(c.kind, fault);
      EXPECT_EQ(faulted.last, c.last);
      EXPECT_EQ(faulted.connections, c.connections);
      EXPECT_LT(faulted.seconds, sound.seconds + 1.0)
          << "the dead connection cost no time-outs (sound: " << sound.seconds << " s)";
    }
  }
}

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
