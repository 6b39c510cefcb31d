#include "veltrax/sync_steps.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "handoff/worker_state.h"
#include "platform/path_separator.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {
namespace {

// The library's warning for a call whose RESULT keys could not be written:
// its rows' outcomes are then not the recorded truth.
constexpr char kResultsNotRecorded[] = "results of this call were not recorded";

}  // namespace

Command StepOf(const Command& from, CommandKind kind) {
  Command step = from;
  step.kind = kind;
  step.quiet = from.quiet || from.json;
  step.from = step.to = 0;
  step.prebuilt = false;
  step.has_delete_flag = false;
  step.as_host_file = false;
  return step;
}

std::string TmpText(platform::Env& env, const std::string& app_dir, const char* purpose) {
  static std::atomic<int> serial{0};
  return WithSeparator(app_dir) + "tmp" + char(platform::kPathSeparator) + purpose + "-" +
         std::to_string(env.CurrentProcessId()) + "-" + std::to_string(++serial) + ".txt";
}

std::set<int> DoneScales(int result, const CallSummary& report, const std::vector<int>& scales) {
  if (result == VELTRAX_OK) return std::set<int>(scales.begin(), scales.end());
  for (const std::string& warning : report.warnings) {
    if (warning.find(kResultsNotRecorded) != std::string::npos) return {};
  }
  std::set<int> done;
  for (const RowSummary& row : report.rows) {
    if (!row.final || row.state != StateNumber(WorkerState::Done)) continue;
    const int n = std::atoi(row.scale.c_str());
    if (std::find(scales.begin(), scales.end(), n) != scales.end()) done.insert(n);
  }
  return done;
}

}  // namespace veltrax::tool
