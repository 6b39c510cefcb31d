// What a sync prints once its calls are over: a line per scale with what
// it was sent and whether it is up to date (and on what that rests: what it
// acknowledged, a receive, or the recorded state), the summary line, or
// the whole report as JSON; and the exit code they stand for.
#pragma once

#include <vector>

#include "veltrax/options.h"
#include "veltrax/sync_execute.h"
#include "veltrax/sync_io.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_targets.h"

namespace veltrax::tool {

// Prints the report through io; returns the exit code (docs/cli.md).
// targets, states and plan.scales are in the same order; states are the
// ones the plan was made from (their received flag tells a --verify's).
int ReportSync(const Command& command, const std::vector<SyncTarget>& targets,
               const std::vector<ScaleState>& states, const SyncPlan& plan,
               const SyncOutcome& outcome, const SyncIo& io);

}  // namespace veltrax::tool
