#include "veltrax/sync_report.h"

#include "veltrax.h"
#include "veltrax/json_text.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_text.h"

namespace veltrax::tool {
namespace {

// What a scale's "up to date" rests on: what this sync sent it and it
// acknowledged, what a receive of this run found on it (--verify), and
// the state earlier syncs recorded, which nothing here checked. A full
// send rests on what it sent alone: the table was cleared first.
struct Basis {
  bool sent = false;
  bool verified = false;
  bool recorded = false;
};

Basis BasisOf(const ScalePlan& plan, const ScaleState& state) {
  Basis basis;
  basis.sent = plan.action != ScaleAction::UpToDate;
  if (plan.action == ScaleAction::Full) return basis;
  basis.verified = state.received;
  basis.recorded = !state.received;
  return basis;
}

std::string BasisText(const Basis& basis) {
  if (!basis.sent) return basis.verified ? "verified by a receive" : "recorded, not checked";
  if (basis.verified) return "sent and acknowledged; the rest verified by a receive";
  if (basis.recorded) return "sent and acknowledged; the rest recorded, not checked";
  return "sent and acknowledged";
}

// Whether the scale is up to date, and the words for it.
struct ScaleResult {
  bool up_to_date = false;
  Basis basis;  // when up to date
  std::string text;
};

ScaleResult ResultOf(const Command& command, const SyncOutcome& outcome, int scale,
                     const Basis& basis) {
  if (command.dry_run) return {false, {}, "dry run, nothing sent"};
  const auto failed = outcome.why_failed.find(scale);
  if (outcome.failed.count(scale) != 0) {
    const std::string why = failed == outcome.why_failed.end() ? "" : failed->second;
    return {false, {}, "NOT up to date: " + why + "; the next sync sends what it may lack"};
  }
  if (outcome.stopped) return {false, {}, "NOT up to date: the sync was stopped"};
  return {true, basis, "up to date (" + BasisText(basis) + ")"};
}

// The plan's words, with what "holds the file already" was learned from.
std::string PlanWords(const ScalePlan& plan, const ScaleState& state, int table) {
  if (plan.action != ScaleAction::UpToDate) return PlanText(plan, table);
  return std::string("holds the file already ") +
         (state.received ? "by its receive" : "by its recorded state") + "; nothing sent";
}

void BasisJson(const ScaleResult& r, JsonWriter& w) {
  w.Key("basis").BeginArray();
  if (r.up_to_date && r.basis.sent) w.String("sent");
  if (r.up_to_date && r.basis.verified) w.String("verified");
  if (r.up_to_date && r.basis.recorded) w.String("recorded");
  w.EndArray();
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
      .Bool(r.up_to_date);
  BasisJson(r, w);
  w.Key("detail").String(r.text).EndObject();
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

// The scales up to date, and how many of them rest in part or whole on
// the recorded state.
struct Counts {
  int up_to_date = 0;
  int recorded = 0;
};

std::string SummaryLine(const Command& command, const SyncPlan& plan, long long frames,
                        const Counts& counts, size_t scales) {
  const std::string head = "veltrax: sync of table " + std::to_string(command.table) + ": ";
  if (command.dry_run) {
    return head + std::to_string(plan.calls.size()) + " calls planned, " + std::to_string(frames) +
           " frames, about " + std::to_string(plan.planned_ms) +
           " ms (a full send: " + std::to_string(plan.full_ms) + " ms)\n";
  }
  std::string what =
      std::to_string(counts.up_to_date) + " of " + std::to_string(scales) + " scales up to date";
  if (counts.recorded > 0) {
    what += ", " + std::to_string(counts.recorded) + " of them by recorded state (not checked)";
  }
  return head + what + "\n";
}

}  // namespace

int ReportSync(const Command& command, const std::vector<SyncTarget>& targets,
               const std::vector<ScaleState>& states, const SyncPlan& plan,
               const SyncOutcome& outcome, const SyncIo& io) {
  Counts counts;
  long long frames = 0;
  std::string text;
  JsonWriter w;
  BeginJson(command, plan, w);
  for (size_t i = 0; i < targets.size(); ++i) {
    const SyncTarget& t = targets[i];
    const ScalePlan& p = plan.scales[i];
    frames += p.frames;
    const ScaleResult r = ResultOf(command, outcome, t.scale, BasisOf(p, states[i]));
    counts.up_to_date += r.up_to_date ? 1 : 0;
    counts.recorded += r.up_to_date && r.basis.recorded ? 1 : 0;
    text += "scale " + std::to_string(t.scale) + "  " + t.address + ":" + std::to_string(t.port) +
            "  " + PlanWords(p, states[i], command.table) + "; " + r.text + "\n";
    ScaleJson(t, p, r, w);
  }
  w.EndArray();
  CallsJson(outcome, w);
  for (int n : outcome.unsaved) {
    io.err("veltrax: warning: the sync state of scale " + std::to_string(n) +
           " could not be written into " + StateFolder(command.app_dir) + "\n");
  }
  const int exit_code = ExitCodeOf(command, outcome, counts.up_to_date, targets.size());
  w.Key("frames").Number(frames).Key("exit_code").Number(exit_code).EndObject();
  if (command.json) {
    io.out(w.Text());
  } else if (!command.quiet) {
    io.out(text);
  }
  if (!command.json) io.out(SummaryLine(command, plan, frames, counts, targets.size()));
  return exit_code;
}

}  // namespace veltrax::tool
