// Workers against a scale that closes or resets the connection after
// answering: each attempt on the dead connection fails at once, and then the
// reconnect rules apply as they stand (send and receive reconnect and go on;
// delete has no reconnection, so its row fails). In virtual time, against
// the simulated scale.
#include <gtest/gtest.h>

#include <string>

#include "handoff/worker_state.h"
#include "simulation/sim_scale.h"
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
  uint64_t ms;  // virtual time the job took
  uint64_t connections;
};

class AcrossAReset : public ::testing::Test {
 protected:
  // One job of kind against a fresh scale whose faults are fault ("" for a
  // sound scale); its records 1..3 are there for a receive and a delete.
  Outcome Run(Kind kind, const std::string& fault) {
    VirtualWorld world;
    simulation::FaultProfile faults;
    if (!fault.empty()) {
      EXPECT_TRUE(simulation::AddScaleSimFault(fault, &faults)) << fault;
    }
    simulation::SimScale scale(world.Scheduler(), world.Network(), 1, faults);
    const uint16_t port = world.NewPort();
    world.Network().Listen(port, &scale);
    std::string file;
    for (uint32_t n = 1; n <= kRecords; ++n) {
      if (kind != Kind::Send) scale.Tables().Put(kTable, NumberedRecord(n, kRecordSize));
      file += kind == Kind::Send ? NumberedBlock(n, kRecordSize, OpWrite)
                                 : NumberedBlock(n, 4, OpDelete);
    }
    ScaleJobFields f = LanFields(port);
    f.frame_count = kRecords;
    f.data_type = kTable;
    f.file_path = dir_.File("frames.tmp");
    f.dest_file_name = dir_.File("out.txt");
    dir_.Write("frames.tmp", file);
    ReportLog log;
    world.Run([&] {
      switch (kind) {
        case Kind::Send:
          return RunSendWorker(world.Env(), WorkerJob(f), log.Reporter());
        case Kind::Receive:
          return RunReceiveWorker(world.Env(), WorkerJob(f), log.Reporter());
        case Kind::Delete:
          return RunDeleteWorker(world.Env(), WorkerJob(f), log.Reporter());
      }
      return static_cast<WorkerState>(-1);
    });
    Outcome outcome{log.All().back(), world.Now(), scale.Connections().size()};
    if (kind == Kind::Send && outcome.last.state == WorkerState::Done) {
      for (uint32_t n = 1; n <= kRecords; ++n) {
        EXPECT_TRUE(scale.Tables().Record(kTable, n).has_value()) << "record " << n;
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
      {"send", Kind::Send, {WorkerState::Done, 1000, 3}, 2},
      {"receive", Kind::Receive, {WorkerState::Done, 0, 3}, 2},
      {"delete: no reconnection", Kind::Delete, {WorkerState::TransferFailed, 0, 2}, 1},
  };
  for (const auto& c : cases) {
    const Outcome sound = Run(c.kind, "");
    ASSERT_EQ(sound.connections, 1u) << c.what;
    for (const char* fault : {"reset-after=2", "close-after=2"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + fault);
      const Outcome faulted = Run(c.kind, fault);
      EXPECT_EQ(faulted.last, c.last);
      EXPECT_EQ(faulted.connections, c.connections);
      EXPECT_LT(faulted.ms, sound.ms + 1000)
          << "the dead connection cost no time-outs (sound: " << sound.ms << " ms)";
    }
  }
}

}  // namespace
}  // namespace veltrax::testing
