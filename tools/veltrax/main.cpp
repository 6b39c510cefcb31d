// veltrax: the command-line host. Parses the command, checks the application
// folder, installs the terminal view, runs the one job through the exported
// functions, prints the outcome and exits with a code for its result.
// Results go to standard output, errors and diagnostics to standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controller/frame_file_name.h"
#include "handoff/wire_trace.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "records/table_catalog.h"
#include "settings/address_book.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"
#include "veltrax/call_summary.h"
#include "veltrax/commands.h"
#include "veltrax/console.h"
#include "veltrax/file_check.h"
#include "veltrax/frame_show.h"
#include "veltrax/host_form.h"
#include "veltrax/json_text.h"
#include "veltrax/locale_language.h"
#include "veltrax/options.h"
#include "veltrax/scale_status.h"
#include "veltrax/send_conversion.h"
#include "veltrax/standard_input.h"
#include "veltrax/start_refusal.h"
#include "veltrax/sync_command.h"
#include "veltrax/terminal_view.h"

namespace {

using namespace veltrax::tool;
namespace records = veltrax::records;

void WriteTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}
void WriteOut(const std::string& text) { WriteTo(stdout, text); }
void WriteErr(const std::string& text) { WriteTo(stderr, text); }

// Workers of a stopped job may still be running; leaving without static
// destructors keeps them from meeting torn-down library state.
[[noreturn]] void Leave(int code) {
  StopConsole();
  std::fflush(nullptr);
  std::_Exit(code);
}

[[noreturn]] void Refuse(const std::string& message, int code) {
  WriteErr("veltrax: " + message + "\n");
  Leave(code);
}

std::string VersionText() {
#if defined(VELTRAX_VERSION_MAJOR) && defined(VELTRAX_VERSION_MINOR) && \
    defined(VELTRAX_VERSION_PATCH)
  const std::string version = std::to_string(VELTRAX_VERSION_MAJOR) + "." +
                              std::to_string(VELTRAX_VERSION_MINOR) + "." +
                              std::to_string(VELTRAX_VERSION_PATCH);
#else
  const std::string version = VELTRAX_TOOL_VERSION;
#endif
  return "veltrax " + version + " (library " + version + ")\n";
}

int ShowCommand(const Command& command) {
  std::string bytes;
  if (!veltrax::platform::ReadWholeFile(veltrax::platform::SystemEnv().AnsiToUtf16(command.file),
                                        bytes)) {
    Refuse("cannot read the frame file \"" + command.file + "\"", kExitUsage);
  }
  const FrameFileView view = ShowFrameFile(bytes, command.file, command.json);
  WriteOut(view.text);
  // A file a send refuses before any scale exits as that send would.
  if (view.no_whole_block) return ExitCodeFor(VELTRAX_NOTHING_CONVERTED);
  return view.all_valid ? 0 : 1;
}

// The UTF-16LE lines of a received file as UTF-8, for standard output.
std::string ReceivedAsUtf8(const std::string& bytes) {
  std::u16string text;
  size_t at = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    at = 2;
  }
  for (; at + 1 < bytes.size(); at += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return veltrax::platform::Utf16ToUtf8(text);
}

// FILE "-": standard input, kept in tmp/ for the run (the folder is
// prepared already).
std::string DataFileOf(const Command& command) {
  if (command.file != "-") return command.file;
  const std::string kept = StandardInputToTmp(command.app_dir);
  if (kept.empty()) Refuse("cannot keep standard input in the tmp/ folder", kExitUsage);
  return kept;
}

void DropStandardInputCopy(const Command& command, const std::string& file) {
  if (command.file == "-")
    veltrax::platform::DeleteFileAt(veltrax::platform::SystemEnv().AnsiToUtf16(file));
}

int CheckCommand(Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(command, true, &problem)) Refuse(problem, kExitUsage);
  FileCheckRequest request;
  request.file = DataFileOf(command);
  request.name = command.file == "-" ? "standard input" : command.file;
  request.table = command.table;
  request.app_dir = command.app_dir;
  request.show = command.show_records;
  request.json = command.json;
  request.table_form = StdoutIsTerminal();
  const FileCheckResult checked = CheckHostFile(request);
  DropStandardInputCopy(command, request.file);
  if (checked.converted < 0) {
    Refuse("cannot convert \"" + command.file + "\": the " +
               std::string(checked.converted == -1 ? "data file" : "frame file in tmp/") +
               " does not open",
           checked.converted == -1 ? kExitNoDataFile : kExitUsage);
  }
  WriteOut(checked.text);
  return checked.unchanged ? 0 : 1;
}

// The application folder's tmp/, set before the key watcher starts.
std::u16string tmp_folder;

// Runs on the key watcher's thread just before a signal ends the program:
// the frame files of this process's job go, as the dialog would have
// removed them at the job's end.
void RemoveOwnFrameFiles() {
  veltrax::platform::Env& env = veltrax::platform::SystemEnv();
  (void)veltrax::RemoveFrameFilesOf(env, tmp_folder, env.CurrentProcessId());
}

int StatusCommand(Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(command, false, &problem)) Refuse(problem, kExitUsage);
  StatusRequest request;
  request.app_dir = command.app_dir;
  request.scales = command.scales;
  request.json = command.json;
  const StatusReport report = RunStatus(request);
  if (report.rows.empty()) {
    Refuse("no scale to try: ScaleAddress.ini in " + WithSeparator(command.app_dir) +
               " names no scale with an IP (give one with -s LIST)",
           kExitUsage);
  }
  WriteOut(report.text);
  return report.exit_code;
}

// convert: the converter writes the frames into tmp/, and FRAMES is
// replaced by them only when there are any, as a send would send them.
int ConvertCommand(Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(command, true, &problem)) Refuse(problem, kExitUsage);
  // The clock table is made from the current time and reads no file.
  const records::TableInfo* table = records::FindTable(command.table);
  const bool from_clock = table != nullptr && table->source == records::SendSource::Clock;
  const std::string file = from_clock ? std::string() : DataFileOf(command);
  const records::ConverterInput input =
      SendConversion(command.app_dir, file, command.table, command.delete_flag,
                     TmpFramePath(command.app_dir, "convert"));
  const int frames =
      veltrax::records::FindConverter(command.table)(veltrax::platform::SystemEnv(), input);
  DropStandardInputCopy(command, file);
  std::string bytes;
  const bool got = frames > 0 && veltrax::platform::ReadWholeFile(input.frame_path, bytes);
  veltrax::platform::DeleteFileAt(input.frame_path);
  const std::string name = command.file == "-" ? "standard input" : command.file;
  if (frames == -1) {
    Refuse("cannot convert \"" + name + "\": the data file does not open", kExitNoDataFile);
  }
  if (frames < 0) Refuse("cannot write a frame file in tmp/", kExitUsage);
  if (frames == 0) {
    Refuse("\"" + name + "\" gives no frame (no line is a record of table " +
               std::to_string(command.table) + "); a send of it ends with -5, \"" + command.output +
               "\" is left as it was",
           ExitCodeFor(VELTRAX_NOTHING_CONVERTED));
  }
  if (!got || !veltrax::platform::ReplaceFileContents(
                  veltrax::platform::SystemEnv().AnsiToUtf16(command.output), bytes)) {
    Refuse("cannot write the frame file \"" + command.output + "\"", kExitUsage);
  }
  if (command.json) {
    JsonWriter w;
    w.BeginObject().Key("file").String(command.output).Key("table").Number(command.table);
    w.Key("frames").Number(frames).Key("bytes").Number(static_cast<long long>(bytes.size()));
    WriteOut(w.EndObject().Text());
  } else if (!command.quiet) {
    WriteOut(command.output + ": " + std::to_string(frames) + " frames of table " +
             std::to_string(command.table) + " (" + std::to_string(bytes.size()) + " bytes)\n");
  }
  return 0;
}

bool NeedsTmp(const Command& c) {
  // Sends and deletes write a frame file; a receive gathers its lines there
  // first, so that OUT is replaced only by a receive that succeeded.
  return c.kind != CommandKind::Dialog;
}

// When neither --lang nor config.ini names a language, the user's locale
// does (the library itself would show Chinese). Windows hosts keep the
// library's choice: their locale is no environment variable.
void ChooseLanguageOfLocale(Command& command) {
#if !defined(_WIN32)
  if (command.language != kLanguageFromConfig || ConfigNamesLanguage(command.app_dir)) return;
  command.language =
      LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
#else
  (void)command;
#endif
}

}  // namespace

// A file in the application folder's tmp/ for one step of a command.
std::string TmpFile(const Command& command, const std::string& name) {
  return WithSeparator(command.app_dir) + "tmp" +
         static_cast<char>(veltrax::platform::kPathSeparator) + name + "-" +
         std::to_string(veltrax::platform::SystemEnv().TickCount()) + ".txt";
}

bool ExtendedItems(const Command& command) {
  const std::u16string folder =
      veltrax::platform::SystemEnv().AnsiToUtf16(WithSeparator(command.app_dir));
  std::u16string second = folder + u"ScaleAddress_new.ini";
  if (!veltrax::platform::FileExists(second)) second.clear();
  return !veltrax::settings::AddressBook(veltrax::platform::SystemEnv(),
                                         folder + u"ScaleAddress.ini", second)
              .ReadPluName2Flag();
}

// A numbered receive range that asks for nothing: the numbers are walked
// unsigned from --from up to --to.
bool ReversedRange(const Command& command) {
  if (command.from == 0 && command.to == 0) return false;
  return static_cast<uint32_t>(command.from) > static_cast<uint32_t>(command.to);
}

// Runs one job through the library with the terminal view and prints its
// outcome; returns the library's result. The folder is prepared already.
// With handed, the report goes there instead of being printed.
int RunJob(Command command, CallSummary* handed = nullptr) {
  // A receive writes a file in tmp/; the lines go on from there, to OUT
  // only when the receive succeeded, so a failed one leaves OUT as it was.
  const bool recv = command.kind == CommandKind::Recv;
  const bool recv_to_stdout = recv && command.file == "-";
  const std::string destination = command.file;
  std::string received_file;
  if (recv) {
    received_file = TmpFile(command, "recv");
    veltrax::platform::DeleteFileAt(veltrax::platform::SystemEnv().AnsiToUtf16(received_file));
    command.file = received_file;
  }

  // The view draws on standard output unless that carries the result
  // (--json, recv -); it then goes to standard error.
  const bool view_on_stderr = command.json || recv_to_stdout;
  // -v: the wire trace on standard error, like curl -v; the view then
  // prints lines instead of redrawing, so the two never overwrite.
  if (command.verbose) veltrax::SetHostWireTrace(WriteErr);
  std::shared_ptr<TerminalView> view;
  if (TerminalViewAvailable()) {
    TerminalViewOptions options;
    options.live = !command.verbose && (view_on_stderr ? StderrIsTerminal() : StdoutIsTerminal());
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
      options.write = view_on_stderr ? WriteErr : WriteOut;
    }
    veltrax::platform::SetViewFactory([&view, options] {
      view = std::make_shared<TerminalView>(options);
      return view;
    });
  }

  const int result = RunCommand(command);
  veltrax::platform::SetViewFactory(nullptr);

  if (!received_file.empty()) {
    const std::u16string path = veltrax::platform::SystemEnv().AnsiToUtf16(received_file);
    std::string bytes;
    const bool got = veltrax::platform::ReadWholeFile(path, bytes);
    veltrax::platform::DeleteFileAt(path);
    // A table sent from a binary file is received as that file, which is its
    // host file too.
    // A host file is written only for a receive that succeeded, so that no
    // backup looks whole when it is not.
    if (got && command.as_host_file && HasHostForm(command.table)) {
      bytes = HostFileOfReceived(command.table, bytes, ExtendedItems(command));
    }
    if (got && recv_to_stdout) {
      WriteOut(command.as_host_file && !HasHostForm(command.table) ? bytes : ReceivedAsUtf8(bytes));
    } else if (got && result == VELTRAX_OK &&
               !veltrax::platform::ReplaceFileContents(
                   veltrax::platform::SystemEnv().AnsiToUtf16(destination), bytes)) {
      WriteErr("veltrax: cannot write \"" + destination + "\"\n");
    }
    // Said only when nothing came: the key-walked tables take no range.
    if (result == VELTRAX_OK && ReversedRange(command) && got && bytes.size() <= 2) {
      const std::string what =
          recv_to_stdout  ? std::string("no line was received")
          : bytes.empty() ? "\"" + destination + "\" is empty"
                          : "\"" + destination + "\" holds no line, only the byte-order mark";
      WriteErr("veltrax: --from " + std::to_string(command.from) + " --to " +
               std::to_string(command.to) + " asks for no record (--from lies above --to), so " +
               what + "\n");
    }
  }

  if (command.kind == CommandKind::Dialog) {
    if (!command.quiet && !command.json) WriteOut("veltrax: the dialog closed\n");
    return 0;
  }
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
    report.reason = StartRefusalReason(command);
  }
  for (const std::string& warning : report.warnings)
    WriteErr("veltrax: warning: " + warning + "\n");
  if (handed != nullptr) {
    *handed = report;
    return result;
  }
  if (command.json) {
    WriteOut(SummaryJson(report));
  } else {
    const auto write = recv_to_stdout ? WriteErr : WriteOut;
    if (view != nullptr && view->WasHidden() && !command.quiet) {
      for (const std::string& line : view->RowLines()) write(line + "\n");
    }
    write(SummaryText(report, command.quiet));
  }
  return result;
}

// The file of one table in a backup folder.
std::string BackupFile(const std::string& dir, int table) {
  const records::TableInfo* info = records::FindTable(table);
  const bool binary = info != nullptr && info->source == records::SendSource::BinaryFile;
  return WithSeparator(dir) + "table_" + std::to_string(table) + (binary ? ".bin" : ".txt");
}

Command Step(const Command& from, CommandKind kind, int table) {
  Command step = from;
  step.kind = kind;
  step.table = table;
  step.from = 0;
  step.to = 0;
  step.as_host_file = kind == CommandKind::Recv;
  step.prebuilt = false;
  step.has_delete_flag = false;
  return step;
}

// copy: the table received from one scale as a host file, then sent to the
// others. backup and restore: the same for every table, through a folder.
int RoundTrip(const Command& command) {
  std::vector<int> tables;
  if (command.kind == CommandKind::Copy) {
    tables.push_back(command.table);
  } else {
    tables = RoundTripTables();
  }
  int worst = VELTRAX_OK;
  for (const int table : tables) {
    std::string file;
    if (command.kind != CommandKind::Restore) {
      Command recv = Step(command, CommandKind::Recv, table);
      recv.scale = command.scale;
      file = command.kind == CommandKind::Backup ? BackupFile(command.dir, table)
                                                 : TmpFile(command, "copy");
      recv.file = file;
      const int got = RunJob(recv);
      if (got != VELTRAX_OK) return got;
      if (command.kind == CommandKind::Backup) continue;
    } else {
      file = BackupFile(command.dir, table);
      // A table the backup did not hold, or held empty, has nothing to send.
      if (veltrax::platform::FileSizeOf(veltrax::platform::SystemEnv().AnsiToUtf16(file)) <= 2)
        continue;
    }
    Command send = Step(command, CommandKind::Send, table);
    send.file = file;
    const int sent = RunJob(send);
    if (command.kind == CommandKind::Copy) {
      veltrax::platform::DeleteFileAt(veltrax::platform::SystemEnv().AnsiToUtf16(file));
    }
    if (sent != VELTRAX_OK && worst == VELTRAX_OK) worst = sent;
  }
  return worst;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseCommandLine(args, std::getenv("VELTRAX_APP_DIR"));
  if (!parsed.ok) {
    WriteErr("veltrax: " + parsed.error + "\n");
    if (parsed.exit_code == kExitUsage) {
      WriteErr("Run \"veltrax --help\" for the commands and options.\n");
    }
    return parsed.exit_code;
  }
  Command command = parsed.command;
  switch (command.kind) {
    case CommandKind::Help:
      WriteOut(HelpText(command.help_topic));
      return 0;
    case CommandKind::Version:
      WriteOut(VersionText());
      return 0;
    case CommandKind::Show:
      Leave(ShowCommand(command));
    case CommandKind::Check:
      Leave(CheckCommand(command));
    case CommandKind::Status:
      Leave(StatusCommand(command));
    case CommandKind::Convert:
      Leave(ConvertCommand(command));
    default:
      break;
  }

  std::string problem;
  if (!PrepareApplicationFolder(command, NeedsTmp(command), &problem)) Refuse(problem, kExitUsage);
  ChooseLanguageOfLocale(command);
  // Standard input is read whole before the key watcher, which reads it too.
  const Command given = command;
  if (command.kind == CommandKind::Send) command.file = DataFileOf(given);
  if (command.kind == CommandKind::Backup) {
    const std::u16string dir = veltrax::platform::SystemEnv().AnsiToUtf16(command.dir);
    if (!veltrax::platform::CreateFolder(dir) || !veltrax::platform::FolderExists(dir)) {
      Refuse("cannot make the backup folder \"" + command.dir + "\"", kExitUsage);
    }
  }
  tmp_folder = veltrax::platform::SystemEnv().AnsiToUtf16(WithSeparator(command.app_dir) + "tmp");
  if (TerminalViewAvailable()) StartConsole(RemoveOwnFrameFiles);
  switch (command.kind) {
    case CommandKind::Copy:
    case CommandKind::Backup:
    case CommandKind::Restore:
      Leave(ExitCodeFor(RoundTrip(command)));
    case CommandKind::Sync:
    case CommandKind::Diff: {
      const SyncIo io{[](const Command& c, CallSummary* r) { return RunJob(c, r); }, WriteOut,
                      WriteErr};
      veltrax::platform::Env& env = veltrax::platform::SystemEnv();
      Leave(command.kind == CommandKind::Sync ? RunSync(env, command, io)
                                              : RunDiff(env, command, io));
    }
    default: {
      const int result = RunJob(command);
      DropStandardInputCopy(given, command.file);
      Leave(ExitCodeFor(result));
    }
  }
}
