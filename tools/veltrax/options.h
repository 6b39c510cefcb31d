// The command line of `veltrax`: commands, options, their checks and the
// help texts. Parsing does no I/O beyond asking whether a file can be read.
#pragma once

#include <string>
#include <vector>

namespace veltrax::tool {

enum class CommandKind { Help, Send, Recv, Delete, Clock, Dialog };

struct Command {
  CommandKind kind = CommandKind::Help;
  std::string help_topic;  // Help: the command whose help to print ("" for the tool's)
  std::string scales;      // Send, Delete, Clock: the scale list as given
  int scale = 0;           // Recv
  int table = 0;
  std::string file;       // Send: the data file; Recv: the output file
  bool prebuilt = false;  // Send: DataFormat 1
  bool has_delete_flag = false;
  int delete_flag = 0;
  int from = 0;
  int to = 0;
  std::string app_dir;  // empty: the library's default folder
  bool hidden = false;
};

struct ParseResult {
  bool ok = false;
  std::string error;  // a plain message when !ok
  Command command;
};

// args: the arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The text --help prints: the tool's ("" or an unknown name) or a command's.
std::string HelpText(const std::string& command);

// The exit code of the program for a transfer result, and its meaning.
int ExitCodeFor(int result);
const char* ResultMeaning(int result);

inline constexpr int kExitUsage = 2;

}  // namespace veltrax::tool
