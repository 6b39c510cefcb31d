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

// One row's cost against the reference walker's (reference_walker.h).
struct RowCost {
  int row = 0;
  // The walker ended Done with the right data: the row was held to it.
  bool judged = false;
  int32_t reference_state = -1;
  uint64_t library_frames = 0, reference_frames = 0;  // read by the row's scale
  uint64_t faults_met = 0;                            // in the library's run
  uint64_t library_ms = 0, reference_ms = 0;          // the scale's traffic, first try to last
};

struct RunResult {
  uint64_t seed = 0;
  Scenario scenario;
  int32_t returned = 0;         // the main job's result code
  std::vector<int32_t> states;  // its rows' RESULT values, -99 when absent
  std::vector<std::string> violations;
  // The rows held to the reference walker, when the world could be.
  std::vector<RowCost> costs;
  // The rows that nothing stood in the way of, held to end Done.
  int rows_due_done = 0;
  std::vector<std::string> trace;  // when asked for
  // What the run produced (run_digest.h), and when asked for, what went
  // into it.
  uint64_t digest = 0;
  std::string digest_text;
  uint64_t virtual_ms = 0;
  uint64_t switches = 0;  // hand-overs between task threads
  size_t tasks = 0;
  // False when tasks could not be brought to an end: the process must end
  // after reporting, as their threads are parked for good.
  bool ended = true;
};

struct RunOptions {
  bool trace = false;
  bool digest_text = false;
  // Waits that change nothing, to show that a run's digest does not hang on
  // how often the tasks wait: a task that wakes every idle_wake_ms and does
  // nothing (0: none), and the share (per mille) of blocking calls that
  // first give up the baton once more.
  uint32_t idle_wake_ms = 0;
  uint32_t spare_turns = 0;
};

RunResult RunSeed(uint64_t seed, const RunOptions& options);
RunResult RunSeed(uint64_t seed, bool trace, bool digest_text = false);

}  // namespace veltrax::simulation
