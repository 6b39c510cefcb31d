// The fault matrix's cases that keep real sockets and real time: each worker
// kind against scale-sim on 127.0.0.1 with no fault, directly and through
// the relay. Every case runs in virtual time too
// (tests/e2e/fault_matrix_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/fault_matrix_cases.h"
#include "e2e/scale_sim/table_jobs.h"
#include "exports/transfer_call.h"
#include "platform/system_env.h"
#include "scale_sim/support/simulated_scales.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

using namespace fault_matrix;

class FaultMatrix : public TableJobs, public ::testing::WithParamInterface<MatrixCase> {
 protected:
  // Scale 2 carries the fault; scale 1, seeded alike, gives a receive its
  // reference file. A scale that refuses keeps its port bound, so no other
  // test's scale can take it meanwhile.
  void Start(const MatrixCase& c) {
    sim::Faults faults;
    std::string text = c.fault;
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(',', at);
      if (end == std::string::npos) end = text.size();
      ASSERT_TRUE(sim::ApplyFault(text.substr(at, end - at), &faults)) << text;
      at = end + 1;
    }
    StartScales(2, {sim::Faults{}, faults});
    Seed(sim_.ScaleTables(1), c);
    Seed(sim_.ScaleTables(2), c);
  }

  // The same table from the scale without a fault, under the default bounds
  // (for table 1216 what any bounds beyond the last key must give).
  std::string Reference(const MatrixCase& c) {
    const std::string path = dir_.File("reference.txt");
    EXPECT_EQ(RecvDataFromScale(kReferenceScale, TableOf(c.ask), 0, 0, path.c_str()), 0);
    return dir_.Read("reference.txt");
  }

  // Runs the case's call and checks its end; faulty holds the tables the
  // call changes or reads, [result_section] the row's RESULT.
  void RunCase(const MatrixCase& c, const sim::Tables& faulty, int result_section);
};

void FaultMatrix::RunCase(const MatrixCase& c, const sim::Tables& faulty, int result_section) {
  Seen seen;
  if (c.kind == Kind::Receive) {
    seen.reference = Reference(c);
    ASSERT_TRUE(ReferenceIsWhole(c, seen.reference));
  } else {
    dir_.Write("frames.dat", PrebuiltFile(c.kind == Kind::SendOrDelete));
  }
  const std::string dest = c.dest == Dest::DevFull ? "/dev/full" : dir_.File("received.txt");

  ScopedRecorder recorder;
  const auto started = std::chrono::steady_clock::now();
  seen.call = Call(platform::SystemEnv(), c, kFaultyScale, dir_.File("frames.dat"), dest);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(90))
      << "every case ends in bounded time";

  seen.result = Result(result_section);
  seen.text = recorder->Cell(3, 1);
  seen.reason = recorder->ReasonOf(1);
  seen.received = dir_.Read("received.txt");
  seen.held = faulty.Records(TableHeld(c));
  CheckEnd(c, seen);
}

TEST_P(FaultMatrix, EndsTruthfully) {
  const MatrixCase& c = GetParam();
  Start(c);
  if (HasFatalFailure()) return;
  RunCase(c, sim_.ScaleTables(kFaultyScale), kFaultyScale);
}

// WAN mode: the one job goes to the relay, which serves the logged-in
// scale's tables; its one row is scale 1's, whatever the list.
class FaultMatrixOverARelay : public FaultMatrix {
 protected:
  static constexpr uint32_t kScaleId = 4321;

  void StartRelay(const MatrixCase& c) {
    StartWanRelay(&relay_, {{kScaleId, "secret"}});
    if (HasFatalFailure()) return;
    Seed(*relay_->AccountTables(kScaleId), c);
    dir_.Write("ScaleAddress.ini", "[Scale]\r\nLANMode=0\r\nScaleID=" + std::to_string(kScaleId) +
                                       "\r\nPwd=secret\r\nRelayHost=127.0.0.1\r\n");
    SetApplicationPath(dir_.Path().c_str());
  }
  void TearDown() override {
    if (relay_) relay_->Stop();
    TableJobs::TearDown();
  }

  std::unique_ptr<sim::ScaleSim> relay_;
};

TEST_P(FaultMatrixOverARelay, EndsTruthfully) {
  const MatrixCase& c = GetParam();
  StartRelay(c);
  if (HasFatalFailure()) return;
  RunCase(c, *relay_->AccountTables(kScaleId), 1);
}

// One case per worker kind.
std::vector<MatrixCase> OverRealSockets() {
  std::vector<MatrixCase> kept;
  for (const MatrixCase& c : Cases()) {
    if (std::string(c.fault).empty() && c.ask == Ask::Numbered && c.dest == Dest::File)
      kept.push_back(c);
  }
  return kept;
}

std::string NameOf(const ::testing::TestParamInfo<MatrixCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Sim, FaultMatrix, ::testing::ValuesIn(OverRealSockets()), NameOf);
INSTANTIATE_TEST_SUITE_P(Sim, FaultMatrixOverARelay, ::testing::ValuesIn(OverRealSockets()),
                         NameOf);

}  // namespace
}  // namespace veltrax::testing
