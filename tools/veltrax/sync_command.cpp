#include "veltrax/sync_command.h"

#include <algorithm>
#include <set>
#include <thread>

#include "controller/scale_list_tokens.h"
#include "handoff/worker_state.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "settings/scale_limits.h"
#include "veltrax.h"
#include "veltrax/address_books.h"
#include "veltrax/json_text.h"
#include "veltrax/sync_lock.h"
#include "veltrax/sync_plan.h"
#include "veltrax/sync_records.h"
#include "veltrax/sync_state.h"

namespace veltrax::tool {
namespace {

constexpr size_t kStateThreads = 8;
// The library's warning for a call whose RESULT keys could not be written:
// its rows' outcomes are then not the recorded truth.
constexpr char kResultsNotRecorded[] = "results of this call were not recorded";

// Runs work(0) .. work(count - 1) on a few threads: reading and writing
// the states of 255 scales is most of what a small sync costs besides the
// protocol. work must touch only what belongs to its index.
void ForEachOnThreads(size_t count, const std::function<void(size_t)>& work) {
  const size_t threads = std::min<size_t>(
      count,
      std::max<size_t>(1, std::min<size_t>(kStateThreads, std::thread::hardware_concurrency())));
  std::vector<std::thread> running;
  for (size_t t = 1; t < threads; ++t) {
    running.emplace_back([&work, t, threads, count] {
      for (size_t i = t; i < count; i += threads) work(i);
    });
  }
  for (size_t i = 0; i < count; i += std::max<size_t>(threads, 1)) work(i);
  for (std::thread& thread : running) thread.join();
}

struct Target {
  int scale = 0;
  std::string address;
  int port = 0;
};

std::string ListText(const std::vector<int>& scales) {
  std::string text;
  for (int n : scales) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

std::vector<Target> TargetsOf(const Command& command, const AddressBooks& books) {
  std::vector<int> numbers;
  if (command.scales.empty()) {
    for (int n = settings::kFirstScale; n <= settings::kLastScale; ++n) {
      if (!books.book.ReadScaleIp(n).empty()) numbers.push_back(n);
    }
  } else {
    for (int n : ParseScaleNoList(command.scales)) {
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
  }
  std::vector<Target> targets;
  for (int n : numbers) {
    targets.push_back({n, books.book.ReadScaleIp(n), books.book.ReadScalePort(n)});
  }
  return targets;
}

// Why sync does not serve this folder's settings; empty when it does.
std::string SettingsRefusal(const AddressBooks& books) {
  if (!books.book.LoadScaleSettings().lan_mode) {
    return "sync serves scales on the LAN only: in WAN mode ([Scale] LANMode=0 in " +
           books.Files() +
           ") every call reaches the one scale behind the relay, whose state a sync cannot tie "
           "to an address of its own; use send";
  }
  if (books.book.ReadFixScaleList().force) {
    return "sync cannot choose the scales of a call while [FixScaleList] "
           "ForceSendToFixScaleList=1 in " +
           books.Files() +
           ": every call would go to the fixed list, so a difference meant for one scale would "
           "reach others; set it to 0 or use send";
  }
  return {};
}

// The scales of a call that ended Done in a call whose results were
// recorded.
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

std::string TmpText(const std::string& app_dir, const char* purpose) {
  static int serial = 0;
  return WithSeparator(app_dir) + "tmp" + char(platform::kPathSeparator) + purpose + "-" +
         std::to_string(platform::SystemEnv().CurrentProcessId()) + "-" + std::to_string(++serial) +
         ".txt";
}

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

// The state rebuilt from a receive of the whole table.
ScaleState Received(const Command& command, const Target& target, const SyncIo& io) {
  ScaleState state;
  state.scale = target.scale;
  state.table = command.table;
  state.address = target.address;
  state.port = target.port;
  Command recv = StepOf(command, CommandKind::Recv);
  recv.scale = target.scale;
  recv.as_host_file = true;
  recv.file = TmpText(command.app_dir, "verify");
  CallSummary report;
  const int result = io.run_job(recv, &report);
  if (result == VELTRAX_OK) {
    const FileRecords held = ReadFileRecords(command.app_dir, recv.file, command.table);
    if (held.problem.empty()) {
      state.known = true;
      for (const auto& [key, record] : held.records) state.records[key] = record.digest;
    } else {
      state.why_unknown = "what --verify received cannot be read back: " + held.problem;
    }
  } else {
    state.why_unknown = "the receive of --verify ended with " + std::to_string(result);
  }
  (void)platform::DeleteFileAt(platform::SystemEnv().AnsiToUtf16(recv.file));
  return state;
}

std::string RunsText(int table, const std::vector<std::string>& keys) {
  std::string text;
  if (IsKeyedTable(table)) {
    for (const std::string& key : keys) text += (text.empty() ? "" : " ") + key;
    return text;
  }
  for (const auto& [from, to] : NumberRuns(keys)) {
    text += (text.empty() ? "" : " ") + std::to_string(from);
    if (to != from) text += "-" + std::to_string(to);
  }
  return text;
}

const char* ActionName(ScaleAction action) {
  switch (action) {
    case ScaleAction::UpToDate:
      return "up to date";
    case ScaleAction::Difference:
      return "difference";
    case ScaleAction::Full:
      return "full";
  }
  return "";
}

std::string PlanText(const ScalePlan& plan, bool keyed) {
  if (plan.action == ScaleAction::UpToDate) return "holds the file already; nothing sent";
  const std::string frames = std::to_string(plan.frames) + " frames";
  if (plan.action == ScaleAction::Full) {
    return "full send (" + plan.reason + "): cleared, then sent " +
           std::to_string(plan.send.size()) + " records, " + frames;
  }
  std::string text = "sent " + std::to_string(plan.send.size()) + " (" +
                     std::to_string(plan.added) + " new, " + std::to_string(plan.changed) +
                     " changed), deleted " + std::to_string(plan.remove.size());
  if (!keyed && !plan.remove.empty()) {
    text += " in " + std::to_string(plan.delete_calls) + " calls";
  }
  return text + ", " + frames;
}

const char* CallName(CallKind kind) {
  switch (kind) {
    case CallKind::Send:
      return "send";
    case CallKind::DeleteRange:
      return "delete";
    case CallKind::Clear:
      return "clear";
  }
  return "";
}

// Before a call: what it is about to change on its scales is unknown until
// they acknowledge it, so a sync killed during the call leaves a state that
// makes the next sync send (or delete) those records again.
void MarkPending(const SyncCall& call, const std::vector<int>& scales,
                 const std::map<int, ScaleState*>& states) {
  for (int n : scales) {
    ScaleState& state = *states.at(n);
    if (call.kind == CallKind::Clear) {
      state.known = false;
      state.records.clear();
      state.why_unknown = "a clear of its table did not end";
      continue;
    }
    if (!state.known) continue;
    for (const std::string& key : call.keys) state.records[key] = kUnknownDigest;
  }
}

// After a call: Done rows hold what it sent; a row that failed may hold it
// or not, so its records stay unknown (after a failed clear, the whole
// state).
void Record(const SyncCall& call, const FileRecords& file, const std::set<int>& done,
            const std::vector<int>& scales, const std::map<int, ScaleState*>& states) {
  for (int n : scales) {
    ScaleState& state = *states.at(n);
    if (done.count(n) == 0) {
      // Its table may have been cleared by a call before this one.
      if (state.known && call.kind != CallKind::Clear) {
        for (const std::string& key : call.keys) state.records[key] = kUnknownDigest;
      }
      continue;
    }
    if (call.kind == CallKind::Clear) {
      state.known = true;
      state.why_unknown.clear();
      continue;
    }
    if (!state.known) continue;
    for (const std::string& key : call.keys) {
      if (call.kind == CallKind::Send) {
        state.records[key] = file.records.at(key).digest;
      } else {
        state.records.erase(key);
      }
    }
  }
}

struct SyncOutcome {
  std::set<int> failed;                           // scales some call left behind
  std::map<int, std::string> why_failed;          // the first failure of each
  std::vector<std::pair<SyncCall, int>> results;  // each call run, with its result
  bool stopped = false;
  std::set<int> unsaved;  // scales whose state could not be written
};

}  // namespace

int RunSync(const Command& command, const SyncIo& io) {
  const AddressBooks books(command.app_dir);
  const std::string refusal = SettingsRefusal(books);
  if (!refusal.empty()) {
    io.err("veltrax: " + refusal + "\n");
    return kExitUsage;
  }
  const std::vector<Target> targets = TargetsOf(command, books);
  if (targets.empty()) {
    io.err("veltrax: no scale to sync: " + books.Files() +
           " names no scale with an IP (give one with -s LIST)\n");
    return kExitUsage;
  }

  SyncLock lock;
  if (!command.dry_run) {
    bool busy = false;
    (void)platform::CreateFolder(platform::SystemEnv().AnsiToUtf16(StateFolder(command.app_dir)));
    if (!lock.TryAcquire(StateFolder(command.app_dir) + "lock", &busy)) {
      io.err(busy ? "veltrax: another sync is running on the application folder " +
                        WithSeparator(command.app_dir) +
                        "; this one sends nothing (run it again when that one has ended)\n"
                  : "veltrax: cannot open the sync lock in " + StateFolder(command.app_dir) + "\n");
      return busy ? kExitSyncLocked : kExitUsage;
    }
  }

  const FileRecords file = ReadFileRecords(command.app_dir, command.file, command.table);
  if (file.converted == -1) {
    io.err("veltrax: cannot read the data file \"" + command.file + "\"\n");
    return ExitCodeFor(VELTRAX_NO_FILE_OR_TABLE);
  }
  if (!file.problem.empty()) {
    io.err("veltrax: cannot sync \"" + command.file + "\": " + file.problem + "\n");
    return kExitUsage;
  }
  if (file.records.empty()) {
    io.err("veltrax: \"" + command.file + "\" gives no record of table " +
           std::to_string(command.table) +
           "; a sync of it would delete every record, so nothing is sent (delete does that)\n");
    return ExitCodeFor(VELTRAX_NOTHING_CONVERTED);
  }

  // Each scale's state, once: 255 states of 10,000 records are millions of
  // entries.
  std::vector<ScaleState> ordered(targets.size());
  if (command.verify) {
    // One receive after another: each is a job with its dialog.
    for (size_t i = 0; i < targets.size(); ++i) {
      ordered[i] = Received(command, targets[i], io);
      if (!command.dry_run && ordered[i].known) (void)SaveScaleState(command.app_dir, ordered[i]);
    }
  } else {
    ForEachOnThreads(targets.size(), [&](size_t i) {
      const Target& t = targets[i];
      ordered[i] = LoadScaleState(command.app_dir, t.scale, command.table, t.address, t.port);
    });
  }
  std::map<int, ScaleState*> states;
  for (ScaleState& state : ordered) states[state.scale] = &state;
  const SyncPlan plan = PlanSync(command.table, file, ordered, command.full);

  SyncOutcome outcome;
  // Before the first call, everything the calls are about to change is
  // marked unknown on disk; the states are written again once the calls
  // are over. A sync killed in between leaves those records unknown.
  std::set<int> involved;
  auto save_involved = [&] {
    const std::vector<int> scales(involved.begin(), involved.end());
    std::vector<char> saved(scales.size(), 0);
    ForEachOnThreads(scales.size(), [&](size_t i) {
      saved[i] = SaveScaleState(command.app_dir, *states.at(scales[i])) ? 1 : 0;
    });
    for (size_t i = 0; i < scales.size(); ++i) {
      if (saved[i] == 0) outcome.unsaved.insert(scales[i]);
    }
  };
  if (!command.dry_run) {
    for (const SyncCall& call : plan.calls) {
      MarkPending(call, call.scales, states);
      involved.insert(call.scales.begin(), call.scales.end());
    }
    save_involved();
    // A scale whose state cannot say what is about to change gets nothing.
    for (int n : outcome.unsaved) {
      outcome.failed.insert(n);
      outcome.why_failed.emplace(n, "its state could not be written into " +
                                        StateFolder(command.app_dir) + ", so nothing was sent");
    }
    for (const SyncCall& call : plan.calls) {
      // A scale that a call left behind takes no further part.
      std::vector<int> scales;
      for (int n : call.scales) {
        if (outcome.failed.count(n) == 0) scales.push_back(n);
      }
      if (scales.empty()) continue;
      Command step =
          StepOf(command, call.kind == CallKind::Send ? CommandKind::Send : CommandKind::Delete);
      step.scales = ListText(scales);
      std::string lines;
      const bool whole = call.keys.size() == file.records.size();
      if (call.kind == CallKind::Send && !whole) {
        lines = TmpText(command.app_dir, "sync");
        if (!WriteHostLines(lines, file, call.keys)) {
          io.err("veltrax: cannot write the changed lines into " + lines + "\n");
          for (int n : scales) {
            outcome.failed.insert(n);
            outcome.why_failed.emplace(n, "the changed lines could not be written into " + lines);
          }
          continue;
        }
        step.file = lines;
      }
      if (call.kind == CallKind::DeleteRange) {
        step.from = int32_t(call.from);
        step.to = int32_t(call.to);
      }
      CallSummary report;
      const int result = io.run_job(step, &report);
      if (!lines.empty()) (void)platform::DeleteFileAt(platform::SystemEnv().AnsiToUtf16(lines));
      // The call as it ran: without the scales an earlier call left behind.
      outcome.results.push_back(
          {SyncCall{call.kind, scales, call.keys, call.from, call.to, call.frames}, result});
      if (!command.quiet && !command.json) io.out(SummaryText(report, false));
      const std::set<int> done = DoneScales(result, report, scales);
      Record(call, file, done, scales, states);
      for (int n : scales) {
        if (done.count(n) != 0) continue;
        outcome.failed.insert(n);
        std::string why = "the " + std::string(CallName(call.kind)) + " call ended with " +
                          std::to_string(result);
        for (const RowSummary& row : report.rows) {
          if (std::atoi(row.scale.c_str()) == n && !row.reason.empty()) {
            why += " (" + row.reason + ")";
          }
        }
        outcome.why_failed.emplace(n, why);
      }
      if (result == VELTRAX_STOPPED) {
        outcome.stopped = true;
        break;
      }
    }
    save_involved();
  }

  // The report.
  int up_to_date = 0;
  long long frames = 0;
  std::string text;
  JsonWriter w;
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
  for (size_t i = 0; i < targets.size(); ++i) {
    const Target& t = targets[i];
    const ScalePlan& p = plan.scales[i];
    frames += p.frames;
    const bool ok = !command.dry_run && outcome.failed.count(t.scale) == 0 && !outcome.stopped;
    std::string result;
    if (command.dry_run) {
      result = "dry run, nothing sent";
    } else if (outcome.failed.count(t.scale) != 0) {
      result = "NOT up to date: " + outcome.why_failed[t.scale] +
               "; the next sync sends what it may lack";
    } else if (outcome.stopped) {
      result = "NOT up to date: the sync was stopped";
    } else {
      result = "up to date";
      ++up_to_date;
    }
    text += "scale " + std::to_string(t.scale) + "  " + t.address + ":" + std::to_string(t.port) +
            "  " + PlanText(p, IsKeyedTable(command.table)) + "; " + result + "\n";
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
        .Bool(ok)
        .Key("detail")
        .String(result)
        .EndObject();
  }
  w.EndArray().Key("calls").BeginArray();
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
  for (int n : outcome.unsaved) {
    io.err("veltrax: warning: the sync state of scale " + std::to_string(n) +
           " could not be written into " + StateFolder(command.app_dir) + "\n");
  }
  int exit_code = 0;
  if (outcome.stopped) {
    exit_code = ExitCodeFor(VELTRAX_STOPPED);
  } else if (!command.dry_run && (up_to_date < int(targets.size()) || !outcome.unsaved.empty())) {
    exit_code = ExitCodeFor(VELTRAX_FAILED);
  }
  w.EndArray().Key("frames").Number(frames).Key("exit_code").Number(exit_code).EndObject();
  if (command.json) {
    io.out(w.Text());
  } else if (!command.quiet) {
    io.out(text);
  }
  if (!command.json) {
    io.out("veltrax: sync of table " + std::to_string(command.table) + ": " +
           (command.dry_run
                ? std::to_string(plan.calls.size()) + " calls planned, " + std::to_string(frames) +
                      " frames, about " + std::to_string(plan.planned_ms) +
                      " ms (a full send: " + std::to_string(plan.full_ms) + " ms)"
                : std::to_string(up_to_date) + " of " + std::to_string(targets.size()) +
                      " scales up to date") +
           "\n");
  }
  return exit_code;
}

int RunDiff(const Command& command, const SyncIo& io) {
  const AddressBooks books(command.app_dir);
  const FileRecords file = ReadFileRecords(command.app_dir, command.file, command.table);
  if (file.converted == -1) {
    io.err("veltrax: cannot read the data file \"" + command.file + "\"\n");
    return ExitCodeFor(VELTRAX_NO_FILE_OR_TABLE);
  }
  if (!file.problem.empty()) {
    io.err("veltrax: cannot compare \"" + command.file + "\": " + file.problem + "\n");
    return kExitUsage;
  }
  const Target target{command.scale, books.book.ReadScaleIp(command.scale),
                      books.book.ReadScalePort(command.scale)};
  const ScaleState state = command.verify
                               ? Received(command, target, io)
                               : LoadScaleState(command.app_dir, target.scale, command.table,
                                                target.address, target.port);
  if (command.verify && !state.known) {
    io.err("veltrax: " + state.why_unknown + "\n");
    return ExitCodeFor(VELTRAX_FAILED);
  }
  const SyncPlan plan = PlanSync(command.table, file, {state}, false);
  const ScalePlan& p = plan.scales.front();
  const ScalePlan difference = CompareWithState(file, state);
  std::vector<std::string> added, changed;
  for (const std::string& key : difference.send) {
    (state.records.count(key) == 0 ? added : changed).push_back(key);
  }
  const std::vector<std::string>& removed = difference.remove;
  const bool differs = !state.known || !added.empty() || !changed.empty() || !removed.empty();
  if (command.json) {
    JsonWriter w;
    w.BeginObject()
        .Key("command")
        .String("diff")
        .Key("scale")
        .Number(target.scale)
        .Key("table")
        .Number(command.table)
        .Key("against")
        .String(command.verify ? "receive" : "state")
        .Key("known")
        .Bool(state.known)
        .Key("reason")
        .String(state.why_unknown);
    for (const auto& [name, keys] :
         {std::pair<const char*, const std::vector<std::string>&>{"new", added},
          {"changed", changed},
          {"deleted", removed}}) {
      w.Key(name).BeginArray();
      for (const std::string& key : keys) w.String(key);
      w.EndArray();
    }
    w.Key("sync").String(PlanText(p, IsKeyedTable(command.table)));
    io.out(w.Key("exit_code").Number(differs ? 1 : 0).EndObject().Text());
    return differs ? 1 : 0;
  }
  std::string text = "scale " + std::to_string(target.scale) + "  " + target.address + ":" +
                     std::to_string(target.port) + ", table " + std::to_string(command.table) +
                     (command.verify ? ", against what it holds now:\n"
                                     : ", against what the last sync recorded:\n");
  if (!state.known) {
    text += "  unknown: " + state.why_unknown + "\n";
  } else {
    const std::pair<const char*, const std::vector<std::string>*> kinds[] = {
        {"new", &added}, {"changed", &changed}, {"deleted", &removed}};
    for (const auto& [name, keys] : kinds) {
      if (keys->empty()) continue;
      text += "  " + std::string(name) + " (" + std::to_string(keys->size()) +
              "): " + RunsText(command.table, *keys) + "\n";
    }
    if (!differs) text += "  no difference\n";
  }
  text += "  a sync: " + PlanText(p, IsKeyedTable(command.table)) + "\n";
  io.out(text);
  return differs ? 1 : 0;
}

std::string SyncHelpText(const std::string& command) {
  if (command == "diff") {
    return "usage: veltrax diff FILE -t|--table T -s|--scale N [--verify] [--json]\n"
           "\n"
           "Prints what differs between the records of the host data file FILE and what\n"
           "scale N holds of table T: by the state the last sync recorded, or with\n"
           "--verify by a receive of the whole table. Nothing is sent.\n"
           "Exit 0 when nothing differs, 1 when something does (or the state is unknown).\n";
  }
  return "usage: veltrax sync FILE -t|--table T [-s|--scales LIST] [--full] [--verify]\n"
         "                    [--dry-run] [--json]\n"
         "\n"
         "Sends each scale of LIST (default: every scale with an IP) only the records of\n"
         "FILE that differ from what it was last known to hold, and deletes on it the\n"
         "records FILE no longer has. What a scale holds is recorded in the application\n"
         "folder's sync-state/ only once the scale acknowledged it. Tables: 1207, 1208,\n"
         "1209, 1214, 1216 (cleared and sent whole when anything changed).\n"
         "  --full     a full send to every scale (the table cleared, then FILE sent)\n"
         "  --verify   first receive the table from each scale and compare with it\n"
         "  --dry-run  say what would be sent, send nothing\n"
         "  --json     the report as JSON\n"
         "A scale whose state is unknown gets a full send; so does every scale when the\n"
         "differences would take longer. Exit 0 when every scale is up to date, 11 when\n"
         "one is not, 16 when another sync holds the folder's lock.\n";
}

}  // namespace veltrax::tool
