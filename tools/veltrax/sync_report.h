// What a sync prints once its calls are over: a line per scale with what
// it was sent and whether it is up to date, the summary line, or the whole
// report as JSON; and the exit code they stand for.
#pragma once

#include <vector>

#include "veltrax/options.h"
#include "veltrax/sync_execute.h"
#include "veltrax/sync_io.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_targets.h"

namespace veltrax::tool {

// Prints the report through io; returns the exit code (docs/cli.md).
// targets and plan.scales are in the same order.
int ReportSync(const Command& command, const std::vector<SyncTarget>& targets, const SyncPlan& plan,
               const SyncOutcome& outcome, const SyncIo& io);

}  // namespace veltrax::tool
