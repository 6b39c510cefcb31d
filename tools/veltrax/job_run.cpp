#include "veltrax/job_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "exports/static_host.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "veltrax.h"
#include "veltrax/address_books.h"
#include "veltrax/app_folder.h"
#include "veltrax/commands.h"
#include "veltrax/console.h"
#include "veltrax/host_form.h"
#include "veltrax/output.h"
#include "veltrax/start_refusal.h"
#include "veltrax/table_lists.h"
#include "veltrax/terminal_view.h"

namespace veltrax::tool {
namespace {

// Where a receive's lines go: the job writes them into file in tmp/, the
// tool hands them on to destination.
struct Receive {
  bool to_stdout = false;  // OUT is "-"
  std::string destination;
  std::string file;  // empty: the job is no receive
};

Receive RedirectReceive(platform::Env& env, Command& command) {
  Receive receive;
  receive.destination = command.file;
  if (command.kind != CommandKind::Recv) return receive;
  receive.to_stdout = command.file == "-";
  receive.file = TmpFileName(env, command.app_dir, "recv", ".txt");
  (void)env.DeleteFileAt(env.AnsiToUtf16(receive.file));
  command.file = receive.file;
  return receive;
}

// The view draws on standard output unless that carries the result (--json,
// recv -); it then goes to standard error. view is set once the library
// asks for its dialog.
void InstallView(const Command& command, bool on_stderr, std::shared_ptr<TerminalView>& view) {
  if (!TerminalViewAvailable()) return;
  TerminalViewOptions options;
  // -v prints lines instead of redrawing, so the trace and the view never
  // overwrite each other.
  options.live = !command.verbose && (on_stderr ? StderrIsTerminal() : StdoutIsTerminal());
  options.columns = TerminalColumns();
  options.lines = TerminalLines();
  options.end_wait = command.kind == CommandKind::Dialog;
  options.hidden = command.hidden;
  // A hidden job's dialog is on screen for no more than a moment: Ctrl-C
  // then ends the program, never presses Stop in that moment.
  options.take_keys = !command.hidden;
  if (command.quiet) {
    options.write = [](const std::string&) {};
  } else {
    options.write = on_stderr ? WriteErr : WriteOut;
  }
  platform::SetViewFactory([&view, options] {
    view = std::make_shared<TerminalView>(options);
    return view;
  });
}

// A numbered receive range that asks for nothing: the numbers are walked
// unsigned from --from up to --to.
bool ReversedRange(const Command& command) {
  if (command.from == 0 && command.to == 0) return false;
  return static_cast<uint32_t>(command.from) > static_cast<uint32_t>(command.to);
}

// Said only when nothing came: the key-walked tables take no range.
void SayNothingWasAskedFor(const Command& command, const Receive& receive,
                           const std::string& bytes) {
  if (!ReversedRange(command) || bytes.size() > 2) return;
  const std::string what =
      receive.to_stdout ? std::string("no line was received")
      : bytes.empty()   ? "\"" + receive.destination + "\" is empty"
                        : "\"" + receive.destination + "\" holds no line, only the byte-order mark";
  WriteErr("veltrax: --from " + std::to_string(command.from) + " --to " +
           std::to_string(command.to) + " asks for no record (--from lies above --to), so " + what +
           "\n");
}

// The received file handed on: as the host data file a send takes back
// (--as-host-file), to standard output, or over OUT when the receive
// succeeded, so that no backup looks whole when it is not.
void DeliverReceived(platform::Env& env, const Command& command, const Receive& receive,
                     int result) {
  if (receive.file.empty()) return;
  const std::u16string path = env.AnsiToUtf16(receive.file);
  std::string bytes;
  const bool got = env.ReadWholeFile(path, bytes).Ok();
  (void)env.DeleteFileAt(path);
  if (!got) return;
  // A table sent from a binary file is received as that file, which is its
  // host file too.
  const bool host_form = command.as_host_file && Takes(TableUse::HostForm, command.table);
  if (host_form) {
    const bool plu_name2_off = !AddressBooks(env, command.app_dir).book.ReadPluName2Flag();
    bytes = HostFileOfReceived(command.table, bytes, plu_name2_off);
  }
  if (receive.to_stdout) {
    WriteOut(command.as_host_file && !host_form ? bytes
                                                : platform::Utf16ToUtf8(TextOfReceived(bytes)));
  } else if (result == VELTRAX_OK &&
             !env.ReplaceFileContents(env.AnsiToUtf16(receive.destination), bytes)) {
    WriteErr("veltrax: cannot write \"" + receive.destination + "\"\n");
  }
  if (result == VELTRAX_OK) SayNothingWasAskedFor(command, receive, bytes);
}

CallSummary ReportOf(platform::Env& env, const Command& command, int result,
                     const std::shared_ptr<TerminalView>& view) {
  CallSummary report;
  report.command = CommandName(command);
  report.result = result;
  if (view != nullptr) report.rows = view->Rows();
  const bool any_final = std::any_of(report.rows.begin(), report.rows.end(),
                                     [](const RowSummary& row) { return row.final; });
  // The library says why it refused a job; without a view of ours (the
  // win32 build shows the library's dialog) the settings are read again.
  if (view != nullptr) {
    report.reason = view->StartRefusal();
    report.warnings = view->Warnings();
  } else if (result == VELTRAX_FAILED && !any_final) {
    report.reason = StartRefusalReason(env, command);
  }
  return report;
}

void PrintReport(const Command& command, const CallSummary& report, const TerminalView* view,
                 bool recv_to_stdout) {
  if (command.json) {
    WriteOut(SummaryJson(report));
    return;
  }
  const auto write = recv_to_stdout ? WriteErr : WriteOut;
  if (view != nullptr && view->WasHidden() && !command.quiet) {
    for (const std::string& line : view->RowLines()) write(line + "\n");
  }
  write(SummaryText(report, command.quiet));
}

}  // namespace

int RunJob(platform::Env& env, Command command, CallSummary* handed) {
  const Receive receive = RedirectReceive(env, command);
  // -v: the wire trace on standard error, like curl -v.
  if (command.verbose) static_host::TraceWire(WriteErr);
  std::shared_ptr<TerminalView> view;
  InstallView(command, command.json || receive.to_stdout, view);
  const int result = RunCommand(command);
  platform::SetViewFactory(nullptr);
  DeliverReceived(env, command, receive, result);

  if (command.kind == CommandKind::Dialog) {
    if (!command.quiet && !command.json) WriteOut("veltrax: the dialog closed\n");
    return 0;
  }
  const CallSummary report = ReportOf(env, command, result, view);
  for (const std::string& warning : report.warnings) {
    WriteErr("veltrax: warning: " + warning + "\n");
  }
  if (handed != nullptr) {
    *handed = report;
    return result;
  }
  PrintReport(command, report, view.get(), receive.to_stdout);
  return result;
}

}  // namespace veltrax::tool
