// Every final state of every worker kind in LAN mode, end to end and in
// virtual time: a filled slot, the thread entry as the controller starts it,
// a dialog running modally on the scheduler, and the simulated scale with
// scale-sim's fault of the case. Each case checks the row's state, its
// status text, the job's result and the RESULT written for the scale. (The
// WAN cases go through scale-sim's relay: scale_sim/worker_states_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/scale_route.h"
#include "simulation/sim_scale.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"
#include "workers/one_row_job.h"
#include "workers/worker_state_cases.h"

namespace veltrax::testing {
namespace {

using namespace worker_states;

class LanStates : public ::testing::TestWithParam<StateCase> {
 protected:
  ScaleJobFields Fields(const StateCase& c, uint16_t port) {
    ScaleJobFields f;
    f.row = 1;
    f.route = std::make_shared<const DirectRoute>("127.0.0.1", port);
    SetUpFiles(c, dir_, f);
    return f;
  }

  VirtualWorld world_;
  TempDir dir_;
};

TEST_P(LanStates, FinalStateReachesTheRowAndTheResult) {
  const StateCase& c = GetParam();
  simulation::FaultProfile faults;
  std::string text = c.fault;
  for (size_t at = 0; at < text.size();) {
    const size_t comma = std::min(text.find(',', at), text.size());
    ASSERT_TRUE(simulation::AddScaleSimFault(text.substr(at, comma - at), &faults)) << c.fault;
    at = comma + 1;
  }
  simulation::SimScale scale(world_.Scheduler(), world_.Network(), 1, faults);
  SeedItems(scale.Tables());
  const uint16_t port = world_.NewPort();
  world_.Network().Listen(port, &scale);
  OneRowJob job(world_);

  CheckOutcome(c, job.Run(Fields(c, port), ReportKindOf(c.kind)));
}

std::vector<StateCase> LanCases() {
  std::vector<StateCase> lan;
  for (const StateCase& c : Cases()) {
    if (c.lan) lan.push_back(c);
  }
  return lan;
}

INSTANTIATE_TEST_SUITE_P(Virtual, LanStates, ::testing::ValuesIn(LanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrax::testing
