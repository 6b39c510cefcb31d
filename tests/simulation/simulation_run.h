// One seed, run from start to end: the world is built from the seed, the
// host calls the library's exported function on a host task, the job's
// workers and dialog run as tasks in virtual time, and the invariants are
// checked on what the scales hold, the files hold and the rows showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/scenario.h"

namespace veltrax::simulation {

struct RunResult {
  uint64_t seed = 0;
  Scenario scenario;
  int32_t returned = 0;         // the main job's result code
  std::vector<int32_t> states;  // its rows' RESULT values, -99 when absent
  std::vector<std::string> violations;
  std::vector<std::string> trace;  // when asked for
  uint64_t virtual_ms = 0;
  uint64_t switches = 0;  // hand-overs between task threads
  size_t tasks = 0;
  // False when tasks could not be brought to an end: the process must end
  // after reporting, as their threads are parked for good.
  bool ended = true;
};

RunResult RunSeed(uint64_t seed, bool trace);

}  // namespace veltrax::simulation
