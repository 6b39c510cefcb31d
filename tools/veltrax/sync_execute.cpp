#include "veltrax/sync_execute.h"

#include <cstdlib>

#include "veltrax.h"
#include "veltrax/sync_record.h"
#include "veltrax/sync_steps.h"
#include "veltrax/sync_text.h"
#include "veltrax/sync_threads.h"

namespace veltrax::tool {
namespace {

struct Run {
  platform::Env& env;
  const Command& command;
  const FileRecords& file;
  const std::map<int, ScaleState*>& states;
  const SyncIo& io;
  SyncOutcome& outcome;
};

void Fail(SyncOutcome& outcome, int scale, const std::string& why) {
  outcome.failed.insert(scale);
  outcome.why_failed.emplace(scale, why);
}

void SaveStates(const Run& run, const std::set<int>& involved) {
  const std::vector<int> scales(involved.begin(), involved.end());
  std::vector<char> saved(scales.size(), 0);
  ForEachOnThreads(run.env, scales.size(), [&](size_t i) {
    saved[i] = SaveScaleState(run.env, run.command.app_dir, *run.states.at(scales[i])) ? 1 : 0;
  });
  for (size_t i = 0; i < scales.size(); ++i) {
    if (saved[i] == 0) run.outcome.unsaved.insert(scales[i]);
  }
}

// The job of a call to these scales; false when its file of changed lines
// could not be written (the scales then fail).
bool StepFor(const Run& run, const SyncCall& call, const std::vector<int>& scales, Command* step,
             std::string* lines) {
  *step =
      StepOf(run.command, call.kind == CallKind::Send ? CommandKind::Send : CommandKind::Delete);
  step->scales = ListText(scales);
  if (call.kind == CallKind::DeleteRange) {
    step->from = int32_t(call.from);
    step->to = int32_t(call.to);
  }
  // A send of every record sends the file itself.
  if (call.kind != CallKind::Send || call.keys.size() == run.file.records.size()) return true;
  *lines = TmpText(run.env, run.command.app_dir, "sync");
  step->file = *lines;
  if (WriteHostLines(run.env, *lines, run.file, call.keys)) return true;
  run.io.err("veltrax: cannot write the changed lines into " + *lines + "\n");
  for (int n : scales)
    Fail(run.outcome, n, "the changed lines could not be written into " + *lines);
  return false;
}

void NoteFailures(const Run& run, const SyncCall& call, const std::vector<int>& scales,
                  const std::set<int>& done, int result, const CallSummary& report) {
  for (int n : scales) {
    if (done.count(n) != 0) continue;
    std::string why =
        "the " + std::string(CallName(call.kind)) + " call ended with " + std::to_string(result);
    for (const RowSummary& row : report.rows) {
      if (std::atoi(row.scale.c_str()) == n && !row.reason.empty()) why += " (" + row.reason + ")";
    }
    Fail(run.outcome, n, why);
  }
}

// One call, to the scales no call before it left behind.
void RunCall(const Run& run, const SyncCall& call) {
  std::vector<int> scales;
  for (int n : call.scales) {
    if (run.outcome.failed.count(n) == 0) scales.push_back(n);
  }
  if (scales.empty()) return;
  Command step;
  std::string lines;
  if (!StepFor(run, call, scales, &step, &lines)) return;
  CallSummary report;
  const int result = run.io.run_job(step, &report);
  if (!lines.empty()) (void)run.env.DeleteFileAt(run.env.AnsiToUtf16(lines));
  // The call as it ran: without the scales an earlier call left behind.
  run.outcome.results.push_back(
      {SyncCall{call.kind, scales, call.keys, call.from, call.to, call.frames}, result});
  if (!run.command.quiet && !run.command.json) run.io.out(SummaryText(report, false));
  const std::set<int> done = DoneScales(result, report, scales);
  RecordCall(call, run.file, done, scales, run.states);
  NoteFailures(run, call, scales, done, result, report);
  run.outcome.stopped = result == VELTRAX_STOPPED;
}

}  // namespace

SyncOutcome ExecuteSync(platform::Env& env, const Command& command, const FileRecords& file,
                        const SyncPlan& plan, const std::map<int, ScaleState*>& states,
                        const SyncIo& io) {
  SyncOutcome outcome;
  const Run run{env, command, file, states, io, outcome};
  // Before the first call, everything the calls are about to change is
  // marked unknown on disk; the states are written again once the calls
  // are over. A sync killed in between leaves those records unknown.
  std::set<int> involved;
  for (const SyncCall& call : plan.calls) {
    MarkPending(call, call.scales, states);
    involved.insert(call.scales.begin(), call.scales.end());
  }
  SaveStates(run, involved);
  // A scale whose state cannot say what is about to change gets nothing.
  for (int n : outcome.unsaved) {
    Fail(outcome, n,
         "its state could not be written into " + StateFolder(command.app_dir) +
             ", so nothing was sent");
  }
  for (const SyncCall& call : plan.calls) {
    RunCall(run, call);
    if (outcome.stopped) break;
  }
  SaveStates(run, involved);
  return outcome;
}

}  // namespace veltrax::tool
