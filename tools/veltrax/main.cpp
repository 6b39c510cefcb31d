// veltrax: the command-line host. Parses the command, checks the application
// folder, installs the terminal view, runs the one job through the exported
// functions, prints the outcome and exits with a code for its result.
// Results go to standard output, errors and diagnostics to standard error.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "platform/utf.h"
#include "platform/view.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"
#include "veltrax/commands.h"
#include "veltrax/console.h"
#include "veltrax/file_check.h"
#include "veltrax/frame_show.h"
#include "veltrax/job_report.h"
#include "veltrax/options.h"
#include "veltrax/terminal_view.h"

namespace {

using namespace veltrax::tool;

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
  if (!veltrax::platform::ReadWholeFile(veltrax::platform::AnsiToUtf16(command.file), bytes)) {
    Refuse("cannot read the frame file \"" + command.file + "\"", kExitUsage);
  }
  const FrameFileView view = ShowFrameFile(bytes, command.file, command.json);
  WriteOut(view.text);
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

int CheckCommand(Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(command, true, &problem)) Refuse(problem, kExitUsage);
  FileCheckRequest request;
  request.file = command.file;
  request.table = command.table;
  request.app_dir = command.app_dir;
  request.show = command.show_records;
  request.json = command.json;
  request.table_form = StdoutIsTerminal();
  const FileCheckResult checked = CheckHostFile(request);
  if (checked.converted < 0) {
    Refuse("cannot convert \"" + command.file + "\": the " +
               std::string(checked.converted == -1 ? "data file" : "frame file in tmp/") +
               " does not open",
           checked.converted == -1 ? kExitNoDataFile : kExitUsage);
  }
  WriteOut(checked.text);
  return checked.unchanged ? 0 : 1;
}

bool NeedsTmp(const Command& c) {
  // Sends and deletes write a frame file; a receive to standard output
  // gathers its lines there first.
  return c.kind == CommandKind::Send || c.kind == CommandKind::Delete ||
         c.kind == CommandKind::Clock || (c.kind == CommandKind::Recv && c.file == "-");
}

}  // namespace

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
    default:
      break;
  }

  std::string problem;
  if (!PrepareApplicationFolder(command, NeedsTmp(command), &problem)) Refuse(problem, kExitUsage);

  // recv - : the library writes a file; its lines go to standard output.
  const bool recv_to_stdout = command.kind == CommandKind::Recv && command.file == "-";
  std::string stdout_file;
  if (recv_to_stdout) {
    stdout_file = WithSeparator(command.app_dir) + "tmp" +
                  static_cast<char>(veltrax::platform::kPathSeparator) + "recv-" +
                  std::to_string(veltrax::platform::TickCount()) + ".txt";
    veltrax::platform::DeleteFileAt(veltrax::platform::AnsiToUtf16(stdout_file));
    command.file = stdout_file;
  }

  // The view draws on standard output unless that carries the result
  // (--json, recv -); it then goes to standard error.
  const bool view_on_stderr = command.json || recv_to_stdout;
  std::shared_ptr<TerminalView> view;
  if (TerminalViewAvailable()) {
    StartConsole();
    TerminalViewOptions options;
    options.live = view_on_stderr ? StderrIsTerminal() : StdoutIsTerminal();
    options.columns = TerminalColumns();
    options.lines = TerminalLines();
    options.end_wait = command.kind == CommandKind::Dialog;
    options.hidden = command.hidden;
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

  if (recv_to_stdout) {
    const std::u16string path = veltrax::platform::AnsiToUtf16(stdout_file);
    std::string bytes;
    if (veltrax::platform::ReadWholeFile(path, bytes)) WriteOut(ReceivedAsUtf8(bytes));
    veltrax::platform::DeleteFileAt(path);
  }

  if (command.kind == CommandKind::Dialog) {
    if (!command.quiet && !command.json) WriteOut("veltrax: the dialog closed\n");
    Leave(0);
  }
  JobReport report;
  report.command = CommandName(command);
  report.result = result;
  if (view != nullptr) report.rows = view->Rows();
  if (command.json) {
    WriteOut(ReportJson(report));
  } else {
    const auto write = recv_to_stdout ? WriteErr : WriteOut;
    if (view != nullptr && view->WasHidden() && !command.quiet) {
      for (const std::string& line : view->RowLines()) write(line + "\n");
    }
    write(ReportText(report, command.quiet));
  }
  Leave(ExitCodeFor(result));
}
