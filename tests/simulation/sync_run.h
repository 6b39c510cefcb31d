// One seed of the sync simulation, run from start to end: each round's
// world is built anew from the seed (the scales with what they held after
// the round before, their faults, the network) and runs one `veltrax sync`
// of the round's file on the simulated side in virtual time; the
// application folder and its sync-state/ carry over, as they do for a
// host. After the scenario's rounds the faults stop, and a `sync --verify`
// and then a plain sync must leave every scale exact with nothing more to
// send: heal, then converge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/sync_scenario.h"

namespace veltrax::simulation {

struct SyncRunResult {
  uint64_t seed = 0;
  SyncScenario scenario;
  std::vector<std::string> violations;
  std::vector<std::string> trace;  // when asked for: each round's output and events
  uint64_t virtual_ms = 0;
  size_t syncs = 0, killed = 0;
};

SyncRunResult RunSyncSeed(uint64_t seed, bool trace);

}  // namespace veltrax::simulation
