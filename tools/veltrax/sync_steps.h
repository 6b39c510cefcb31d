// The jobs a sync runs, one per call of its plan, and what their reports
// say of each scale.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "veltrax/call_summary.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// A job of kind made from the sync's command: its folder, language and
// view, without the sync's own options; quiet when the sync prints JSON.
Command StepOf(const Command& from, CommandKind kind);

// A fresh file name in the application folder's tmp/ for one step, unique
// to this process.
std::string TmpText(platform::Env& env, const std::string& app_dir, const char* purpose);

// The scales of a job that ended Done in a job whose results were
// recorded: all of them when it returned 0.
std::set<int> DoneScales(int result, const CallSummary& report, const std::vector<int>& scales);

}  // namespace veltrax::tool
