// The calls of a sync's plan, run one after another through the tool's
// jobs, with each scale's state marked before them and recorded after each,
// and written to sync-state/ before the first call and after the last.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "veltrax/options.h"
#include "veltrax/sync_io.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_state.h"

namespace veltrax::tool {

struct SyncOutcome {
  std::set<int> failed;                           // scales some call left behind
  std::map<int, std::string> why_failed;          // the first failure of each
  std::vector<std::pair<SyncCall, int>> results;  // each call run, with its result
  bool stopped = false;
  std::set<int> unsaved;  // scales whose state could not be written
};

// Runs the plan's calls on the scales of states (by scale number), which
// it updates and saves. A scale a call left behind takes no part in the
// calls after it; a stopped call ends the sync.
SyncOutcome ExecuteSync(platform::Env& env, const Command& command, const FileRecords& file,
                        const SyncPlan& plan, const std::map<int, ScaleState*>& states,
                        const SyncIo& io);

}  // namespace veltrax::tool
