// veltrax: the command-line host. Takes the system's Env once and hands it
// down; parses the command, checks the application folder, installs the
// terminal view, runs the job through the exported functions, prints the
// outcome and exits with a code for its result. Results go to standard
// output, errors and diagnostics to standard error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exports/static_host.h"
#include "platform/system_env.h"
#include "settings/config_ini.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"
#include "veltrax/console.h"
#include "veltrax/file_commands.h"
#include "veltrax/job_run.h"
#include "veltrax/locale_language.h"
#include "veltrax/options.h"
#include "veltrax/output.h"
#include "veltrax/round_trip.h"
#include "veltrax/scale_status.h"
#include "veltrax/standard_input.h"
#include "veltrax/sync_command.h"

namespace {

using namespace veltrax::tool;
namespace platform = veltrax::platform;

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

[[noreturn]] void End(const CommandEnd& end) {
  if (!end.refusal.empty()) Refuse(end.refusal, end.exit_code);
  Leave(end.exit_code);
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

CommandEnd StatusCommand(platform::Env& env, Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(env, command, false, &problem)) return {kExitUsage, problem};
  StatusRequest request;
  request.app_dir = command.app_dir;
  request.scales = command.scales;
  request.json = command.json;
  const StatusReport report = RunStatus(env, request);
  if (report.rows.empty()) {
    return {kExitUsage, "no scale to try: ScaleAddress.ini in " + WithSeparator(command.app_dir) +
                            " names no scale with an IP (give one with -s LIST)"};
  }
  WriteOut(report.text);
  return {report.exit_code, {}};
}

// The Env and the tmp/ folder of the cleanup below, set before the key
// watcher starts.
platform::Env* cleanup_env = nullptr;
std::u16string tmp_folder;

// Runs on the key watcher's thread just before a signal ends the program:
// the frame files of this process's job go, as the dialog would have
// removed them at the job's end.
void RemoveOwnFrameFiles() {
  if (cleanup_env == nullptr) return;
  (void)veltrax::static_host::RemoveOwnFrameFiles(*cleanup_env, tmp_folder);
}

bool NeedsTmp(const Command& c) {
  // Sends and deletes write a frame file; a receive gathers its lines there
  // first, so that OUT is replaced only by a receive that succeeded.
  return c.kind != CommandKind::Dialog;
}

// When neither --lang nor config.ini names a language, the user's locale
// does (the library itself would show Chinese). Windows hosts keep the
// library's choice: their locale is no environment variable.
void ChooseLanguageOfLocale(platform::Env& env, Command& command) {
#if !defined(_WIN32)
  if (command.language != kLanguageFromConfig ||
      veltrax::settings::ConfigNamesLanguage(env,
                                             env.AnsiToUtf16(WithSeparator(command.app_dir)))) {
    return;
  }
  command.language =
      LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
#else
  (void)env;
  (void)command;
#endif
}

// What every job command needs before its first job: the folder, the
// language, standard input read whole (before the key watcher, which reads
// it too), a backup's folder, and the key watcher.
void PrepareJobs(platform::Env& env, Command& command, const Command& given) {
  std::string problem;
  if (!PrepareApplicationFolder(env, command, NeedsTmp(command), &problem)) {
    Refuse(problem, kExitUsage);
  }
  ChooseLanguageOfLocale(env, command);
  if (command.kind == CommandKind::Send) {
    command.file = DataFileOf(env, command);
    if (given.file == "-" && command.file.empty()) {
      Refuse("cannot keep standard input in the tmp/ folder", kExitUsage);
    }
  }
  if (command.kind == CommandKind::Backup) {
    const std::u16string dir = env.AnsiToUtf16(command.dir);
    if (!env.CreateFolder(dir) || !env.FolderExists(dir)) {
      Refuse("cannot make the backup folder \"" + command.dir + "\"", kExitUsage);
    }
  }
  cleanup_env = &env;
  tmp_folder = env.AnsiToUtf16(WithSeparator(command.app_dir) + "tmp");
  if (TerminalViewAvailable()) StartConsole(RemoveOwnFrameFiles);
}

[[noreturn]] void RunJobs(platform::Env& env, Command command) {
  const Command given = command;
  PrepareJobs(env, command, given);
  switch (command.kind) {
    case CommandKind::Copy:
    case CommandKind::Backup:
    case CommandKind::Restore:
      Leave(ExitCodeFor(RunRoundTrip(env, command)));
    case CommandKind::Sync:
    case CommandKind::Diff: {
      const SyncIo io{[&env](const Command& c, CallSummary* r) { return RunJob(env, c, r); },
                      WriteOut, WriteErr};
      Leave(command.kind == CommandKind::Sync ? RunSync(env, command, io)
                                              : RunDiff(env, command, io));
    }
    default: {
      const int result = RunJob(env, command);
      DropStandardInputCopy(env, given, command.file);
      Leave(ExitCodeFor(result));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::Env& env = platform::SystemEnv();
  const std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseCommandLine(args, std::getenv("VELTRAX_APP_DIR"));
  CheckNamedFolders(env, parsed);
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
      End(ShowCommand(env, command));
    case CommandKind::Check:
      End(CheckCommand(env, command));
    case CommandKind::Status:
      End(StatusCommand(env, command));
    case CommandKind::Convert:
      End(ConvertCommand(env, command));
    default:
      RunJobs(env, command);
  }
}
