// Every final state of every worker kind in WAN mode, end to end: a filled
// slot, the thread entry on its own thread, a dialog running modally on a
// recorder, and scale-sim's relay with a fault. Each case checks the row's
// state, its status text, the job's result and the RESULT written for the
// scale. The LAN cases run in virtual time (tests/workers/lan_states_test.cpp).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/report_worker_state.h"
#include "handoff/worker_state.h"
#include "protocol/byte_order.h"
#include "protocol/scale_route.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "support/fast_ticks.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/scale_sim/worker_job.h"
#include "workers/send_worker.h"
#include "workers/worker_state_cases.h"

namespace veltrax::testing {
namespace {

using namespace worker_states;

// Reads the real counter, plus 20 s from shortly after the relay answered a
// login (by then the answer has reached the worker, whose waits end at their
// time-out): the next login attempt then finds the overall limit passed.
class LoginClock : public testing::TickSourceEnv {
 public:
  // The worker pauses 200 ms between login attempts, so the jump must come
  // after the answer reached it and before that pause ends: as late in the
  // pause as it safely can, so that a worker slowed down (by a sanitizer, on
  // a busy machine) has had the answer long before.
  static constexpr int64_t kAnswerArrivesMs = 170;

  explicit LoginClock(sim::Endpoint* relay) : TickSourceEnv(Source(relay)) {}

 private:
  static std::function<uint32_t()> Source(sim::Endpoint* relay) {
    const uint32_t base = platform::SystemEnv().TickCount();
    const auto start = std::chrono::steady_clock::now();
    auto answered_at = std::make_shared<std::atomic<int64_t>>(-1);
    return [relay, base, start, answered_at] {
      const int64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
      uint32_t now = base + uint32_t(real);
      if (answered_at->load() < 0 && relay->GetCounters().replies > 0) answered_at->store(real);
      const int64_t answered = answered_at->load();
      if (answered >= 0 && real - answered >= kAnswerArrivesMs) now += 20000;
      return now;
    };
  }
};

class WorkerStates : public ::testing::TestWithParam<StateCase> {
 protected:
  void StartSim(const StateCase& c) {
    sim::SimConfig config;
    config.relay = true;
    config.accounts = {{kScaleId, kPassword}};
    sim::Faults faults;
    std::string faults_text = c.fault;
    for (size_t at = 0; at < faults_text.size();) {
      const size_t comma = std::min(faults_text.find(',', at), faults_text.size());
      ASSERT_TRUE(sim::ApplyFault(faults_text.substr(at, comma - at), &faults)) << c.fault;
      at = comma + 1;
    }
    config.relay_faults = faults;
    ASSERT_EQ(sim_.Start(config), 0);
    SeedItems(*sim_.AccountTables(kScaleId));
  }

  ScaleJobFields Fields(const StateCase& c) {
    ScaleJobFields f;
    f.row = 1;
    f.route =
        std::make_shared<const RelayedRoute>(c.host, sim_.RelayPort(), c.scale_id, c.password);
    SetUpFiles(c, dir_, f);
    return f;
  }

  sim::ScaleSim sim_;
  TempDir dir_;
};

TEST_P(WorkerStates, FinalStateReachesTheRowAndTheResult) {
  const StateCase& c = GetParam();
  StartSim(c);
  if (HasFatalFailure()) return;
  std::optional<LoginClock> clock;
  if (c.make_ten_seconds_pass) clock.emplace(sim_.Relay());
  OneRowJob job(clock ? static_cast<platform::Env&>(*clock) : platform::SystemEnv());

  const JobOutcome out = job.Run(Fields(c), ReportKindOf(c.kind));

  CheckOutcome(c, out);
}

// The WAN cases; the LAN ones need no relay and run in virtual time.
std::vector<StateCase> WanCases() {
  std::vector<StateCase> wan;
  for (const StateCase& c : Cases()) {
    if (!c.lan) wan.push_back(c);
  }
  return wan;
}

INSTANTIATE_TEST_SUITE_P(Sim, WorkerStates, ::testing::ValuesIn(WanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
