#include "veltrax/sync_report.h"

#include "veltrax.h"
#include "veltrax/json_text.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_text.h"

namespace veltrax::tool {
namespace {

// Whether the scale is up to date, and the words for it.
struct ScaleResult {
  bool up_to_date = false;
  std::string text;
};

ScaleResult ResultOf(const Command& command, const SyncOutcome& outcome, int scale) {
  if (command.dry_run) return {false, "dry run, nothing sent"};
  const auto failed = outcome.why_failed.find(scale);
  if (outcome.failed.count(scale) != 0) {
    const std::string why = failed == outcome.why_failed.end() ? "" : failed->second;
    return {false, "NOT up to date: " + why + "; the next sync sends what it may lack"};
  }
  if (outcome.stopped) return {false, "NOT up to date: the sync was stopped"};
  return {true, "up to date"};
}

void ScaleJson(const SyncTarget& t, const ScalePlan& p, const ScaleResult& r, JsonWriter& w) {
  w.BeginObject()
      .Key("scale")
      .Number(t.scale)
      .Key("address")
      .String(t.address)
      .Key("port")
      .Number(t.port)
      .Key("action")
      .String(ActionName(p.action))
      .Key("reason")
      .String(p.reason)
      .Key("sent")
      .Number((long long)p.send.size())
      .Key("new")
      .Number(p.added)
      .Key("changed")
      .Number(p.changed)
      .Key("deleted")
      .Number((long long)p.remove.size())
      .Key("frames")
      .Number(p.frames)
      .Key("up_to_date")
      .Bool(r.up_to_date)
      .Key("detail")
      .String(r.text)
      .EndObject();
}

void CallsJson(const SyncOutcome& outcome, JsonWriter& w) {
  w.Key("calls").BeginArray();
  for (const auto& [call, result] : outcome.results) {
    w.BeginObject()
        .Key("call")
        .String(CallName(call.kind))
        .Key("scales")
        .String(ListText(call.scales))
        .Key("records")
        .Number((long long)call.keys.size())
        .Key("frames")
        .Number(call.frames)
        .Key("result")
        .Number(result)
        .EndObject();
  }
  w.EndArray();
}

void BeginJson(const Command& command, const SyncPlan& plan, JsonWriter& w) {
  w.BeginObject()
      .Key("command")
      .String("sync")
      .Key("table")
      .Number(command.table)
      .Key("file")
      .String(command.file)
      .Key("dry_run")
      .Bool(command.dry_run)
      .Key("verify")
      .Bool(command.verify)
      .Key("planned_ms")
      .Number(plan.planned_ms)
      .Key("full_send_ms")
      .Number(plan.full_ms)
      .Key("scales")
      .BeginArray();
}

int ExitCodeOf(const Command& command, const SyncOutcome& outcome, int up_to_date, size_t scales) {
  if (outcome.stopped) return ExitCodeFor(VELTRAX_STOPPED);
  if (command.dry_run) return 0;
  if (up_to_date < int(scales) || !outcome.unsaved.empty()) return ExitCodeFor(VELTRAX_FAILED);
  return 0;
}

std::string SummaryLine(const Command& command, const SyncPlan& plan, long long frames,
                        int up_to_date, size_t scales) {
  const std::string what =
      command.dry_run
          ? std::to_string(plan.calls.size()) + " calls planned, " + std::to_string(frames) +
                " frames, about " + std::to_string(plan.planned_ms) +
                " ms (a full send: " + std::to_string(plan.full_ms) + " ms)"
          : std::to_string(up_to_date) + " of " + std::to_string(scales) + " scales up to date";
  return "veltrax: sync of table " + std::to_string(command.table) + ": " + what + "\n";
}

}  // namespace

int ReportSync(const Command& command, const std::vector<SyncTarget>& targets, const SyncPlan& plan,
               const SyncOutcome& outcome, const SyncIo& io) {
  int up_to_date = 0;
  long long frames = 0;
  std::string text;
  JsonWriter w;
  BeginJson(command, plan, w);
  for (size_t i = 0; i < targets.size(); ++i) {
    const SyncTarget& t = targets[i];
    const ScalePlan& p = plan.scales[i];
    frames += p.frames;
    const ScaleResult r = ResultOf(command, outcome, t.scale);
    up_to_date += r.up_to_date ? 1 : 0;
    text += "scale " + std::to_string(t.scale) + "  " + t.address + ":" + std::to_string(t.port) +
            "  " + PlanText(p, command.table) + "; " + r.text + "\n";
    ScaleJson(t, p, r, w);
  }
  w.EndArray();
  CallsJson(outcome, w);
  for (int n : outcome.unsaved) {
    io.err("veltrax: warning: the sync state of scale " + std::to_string(n) +
           " could not be written into " + StateFolder(command.app_dir) + "\n");
  }
  const int exit_code = ExitCodeOf(command, outcome, up_to_date, targets.size());
  w.Key("frames").Number(frames).Key("exit_code").Number(exit_code).EndObject();
  if (command.json) {
    io.out(w.Text());
  } else if (!command.quiet) {
    io.out(text);
  }
  if (!command.json) io.out(SummaryLine(command, plan, frames, up_to_date, targets.size()));
  return exit_code;
}

}  // namespace veltrax::tool
