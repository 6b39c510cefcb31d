// The command line of `veltrax`: commands, options, their checks and the
// help texts. Parsing does no I/O beyond asking whether a file can be read
// and reading VELTRAX_APP_DIR; the folders a command names are asked about
// after it, through the Env.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace veltrax::tool {

enum class CommandKind {
  Help,
  Version,
  Send,
  Recv,
  Delete,
  Clock,
  Dialog,
  Show,
  Check,
  Convert,
  Copy,
  Backup,
  Restore,
  Status,
  Sync,
  Diff
};

// Where the application folder came from, for messages that name it.
enum class AppDirSource { CurrentFolder, Option, Environment };

// --lang: the dialog's language for this run; config.ini decides otherwise.
inline constexpr int kLanguageFromConfig = -1;

struct Command {
  CommandKind kind = CommandKind::Help;
  std::string help_topic;  // Help: the command whose help to print ("" for the tool's)
  std::string scales;      // Send, Delete, Clock, Status; Copy, Restore: --to LIST
  int scale = 0;           // Recv, Backup; Copy: --from N
  int table = 0;
  // Send, Check, Convert: the data file ("-": standard input); Recv: the
  // output file ("-": standard output)
  std::string file;
  std::string output;     // Convert: the frame file to write
  bool prebuilt = false;  // Send: DataFormat 1
  bool has_delete_flag = false;
  int delete_flag = 0;
  int from = 0;
  int to = 0;
  std::string app_dir;  // the folder as given; empty: the current folder
  AppDirSource app_dir_source = AppDirSource::CurrentFolder;
  bool hidden = false;
  bool quiet = false;    // -q: only the result line
  bool json = false;     // --json: the final report as JSON on standard output
  bool verbose = false;  // -v: every frame sent and reply received, on standard error
  int language = kLanguageFromConfig;
  bool show_records = false;  // check --show
  bool as_host_file = false;  // recv --as-host-file
  std::string dir;            // Backup, Restore: the folder of the table files
  bool full = false;          // sync --full
  bool verify = false;        // sync, diff --verify
  bool dry_run = false;       // sync --dry-run
};

struct ParseResult {
  bool ok = false;
  std::string error;  // a plain message when !ok
  int exit_code = 0;  // when !ok: kExitUsage, or kExitNoDataFile for a data file it cannot read
  Command command;
};

// args: the arguments after the program name. app_dir_env: the value of
// VELTRAX_APP_DIR (nullptr when it is not set); --app-dir overrides it.
ParseResult ParseCommandLine(const std::vector<std::string>& args,
                             const char* app_dir_env = nullptr);

// The checks of a parsed command that ask the system through env: the
// folder of a restore must exist. A command that fails them fails as
// ParseCommandLine fails it.
void CheckNamedFolders(platform::Env& env, ParseResult& parsed);

// The text --help prints: the tool's ("" or an unknown name) or a command's.
std::string HelpText(const std::string& command);

// The exit code of the program for a transfer result, and its meaning.
int ExitCodeFor(int result);
const char* ResultMeaning(int result);

inline constexpr int kExitUsage = 2;
// The same code as the library's "data file is missing" result.
inline constexpr int kExitNoDataFile = 13;

}  // namespace veltrax::tool
