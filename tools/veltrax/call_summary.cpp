#include "veltrax/call_summary.h"

#include "handoff/worker_state.h"
#include "veltrax/json_text.h"
#include "veltrax/options.h"

namespace veltrax::tool {
namespace {

bool Succeeded(const RowSummary& row) {
  return row.final && row.state == StateNumber(WorkerState::Done);
}

const char* WordsOf(WorkerState state) {
  switch (state) {
    case WorkerState::Done:
      return "done";
    case WorkerState::Connecting:
      return "connecting";
    case WorkerState::Transferring:
      return "transferring";
    case WorkerState::FileOpenError:
      return "file open error";
    case WorkerState::ConnectError:
      return "connect error";
    case WorkerState::TransferFailed:
      return "transfer failed";
    case WorkerState::HostLookupFailed:
      return "host lookup failed";
    case WorkerState::NotRegistered:
      return "not registered";
    case WorkerState::WrongPassword:
      return "wrong password";
    case WorkerState::Timeout:
      return "timeout";
    case WorkerState::CommError:
      return "communication error";
    case WorkerState::UserStopped:
      return "stopped by the user";
  }
  return nullptr;
}

// Whole decimal digits as a number; anything else as null (a WAN row's
// address cell, for one, names the relay).
void NumberOrNull(JsonWriter& w, const std::string& text) {
  if (text.empty() || text.size() > 9) {
    w.Null();
    return;
  }
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      w.Null();
      return;
    }
    value = value * 10 + (c - '0');
  }
  w.Number(value);
}

}  // namespace

std::string StateText(int32_t state) {
  // Every number from Done to UserStopped is a state; none lies beyond.
  const bool known =
      state >= StateNumber(WorkerState::Done) && state <= StateNumber(WorkerState::UserStopped);
  const char* words = known ? WordsOf(static_cast<WorkerState>(state)) : nullptr;
  return words != nullptr ? words : "unknown state " + std::to_string(state);
}

std::string SummaryText(const CallSummary& report, bool quiet) {
  std::string out = "veltrax: " + report.command + " ended with " + std::to_string(report.result) +
                    ": " + ResultMeaning(report.result) + "\n";
  if (quiet) return out;
  std::string failed;
  for (const RowSummary& row : report.rows) {
    if (Succeeded(row)) continue;
    const std::string state = row.final ? StateText(row.state) : "not finished";
    const std::string where =
        row.address.empty() ? " (no address)" : " at " + row.address + ":" + row.port;
    failed += "  scale " + row.scale + where + ": " + state + " (" + row.status + ")" +
              (row.reason.empty() ? "" : ": " + row.reason) + "\n";
  }
  if (!failed.empty()) out += "rows that did not succeed:\n" + failed;
  if (!report.reason.empty()) out += "the job did not start: " + report.reason + "\n";
  return out;
}

std::string SummaryJson(const CallSummary& report) {
  JsonWriter w;
  w.BeginObject()
      .Key("command")
      .String(report.command)
      .Key("result")
      .Number(report.result)
      .Key("exit_code")
      .Number(ExitCodeFor(report.result))
      .Key("meaning")
      .String(ResultMeaning(report.result))
      .Key("reason")
      .String(report.reason)
      .Key("warnings")
      .BeginArray();
  for (const std::string& warning : report.warnings) w.String(warning);
  w.EndArray().Key("rows").BeginArray();
  for (const RowSummary& row : report.rows) {
    w.BeginObject().Key("scale");
    NumberOrNull(w, row.scale);
    w.Key("address").String(row.address).Key("port");
    NumberOrNull(w, row.port);
    w.Key("state");
    if (row.final) {
      w.Number(row.state);
    } else {
      w.Null();
    }
    w.Key("state_text").String(row.final ? StateText(row.state) : "not finished");
    w.Key("count");
    if (row.final) {
      w.Number(row.count);
    } else {
      w.Null();
    }
    w.Key("seconds");
    if (row.final) {
      w.Number(row.seconds);
    } else {
      w.Null();
    }
    w.Key("status").String(row.status);
    w.Key("reason").String(row.reason);
    w.EndObject();
  }
  w.EndArray().EndObject();
  return w.Text();
}

}  // namespace veltrax::tool
