#include "veltrax/options.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <initializer_list>

#include "controller/scale_list_tokens.h"
#include "records/table_catalog.h"

namespace veltrax::tool {
namespace {

constexpr int kDateTimeTable = 1238;

// The tables an operation takes, in code order (any table goes as a
// prebuilt frame file).
bool Sendable(const records::TableInfo& t) { return t.Convert != nullptr; }
bool Receivable(const records::TableInfo& t) { return t.Receivable; }
bool Deletable(const records::TableInfo& t) { return t.Delete != records::DeleteAdmission::No; }

bool Listed(bool (*takes)(const records::TableInfo&), int table) {
  const records::TableInfo* info = records::FindTable(table);
  return info != nullptr && takes(*info);
}

std::string ListText(bool (*takes)(const records::TableInfo&)) {
  std::string text;
  for (const records::TableInfo& t : records::AllTables()) {
    if (takes(t)) text += (text.empty() ? "" : ", ") + std::to_string(t.DataType);
  }
  return text;
}

// Whole decimal integers only, read without the locale.
bool ReadInt(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && stop == end;
}

bool Readable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

struct Parser {
  explicit Parser(const std::vector<std::string>& arguments) : args(arguments) {}

  const std::vector<std::string>& args;
  size_t at = 0;
  ParseResult result;
  std::string command_name;
  std::vector<std::string> positional;
  bool seen_scales = false, seen_scale = false, seen_table = false;

  bool Fail(const std::string& message) {
    result.ok = false;
    result.error = message;
    return false;
  }

  bool Value(const std::string& option, std::string* value) {
    if (at + 1 >= args.size()) return Fail(option + " needs a value");
    *value = args[++at];
    return true;
  }

  bool IntValue(const std::string& option, int* value) {
    std::string text;
    if (!Value(option, &text)) return false;
    if (!ReadInt(text, value)) return Fail(option + " needs a whole number, not \"" + text + "\"");
    return true;
  }

  bool Allowed(const std::string& option, std::initializer_list<CommandKind> kinds) {
    if (std::find(kinds.begin(), kinds.end(), result.command.kind) != kinds.end()) return true;
    if (command_name.empty()) return Fail("the option " + option + " must follow a command");
    return Fail("the option " + option + " does not belong to \"" + command_name + "\"");
  }

  bool Option(const std::string& a) {
    Command& c = result.command;
    using K = CommandKind;
    if (a == "--app-dir") return Value(a, &c.app_dir);
    if (a == "--hidden") return c.hidden = true;
    if (a == "--scales") {
      seen_scales = true;
      return Allowed(a, {K::Send, K::Delete, K::Clock}) && Value(a, &c.scales);
    }
    if (a == "--scale") {
      seen_scale = true;
      return Allowed(a, {K::Recv}) && IntValue(a, &c.scale);
    }
    if (a == "--table") {
      seen_table = true;
      return Allowed(a, {K::Send, K::Recv, K::Delete}) && IntValue(a, &c.table);
    }
    if (a == "--from") return Allowed(a, {K::Recv, K::Delete}) && IntValue(a, &c.from);
    if (a == "--to") return Allowed(a, {K::Recv, K::Delete}) && IntValue(a, &c.to);
    if (a == "--prebuilt") return Allowed(a, {K::Send}) && (c.prebuilt = true);
    if (a == "--delete-flag") {
      c.has_delete_flag = true;
      return Allowed(a, {K::Send}) && IntValue(a, &c.delete_flag);
    }
    return Fail("unknown option " + a);
  }

  bool CheckScaleList() {
    if (!seen_scales) return Fail("\"" + command_name + "\" needs --scales LIST");
    if (ParseScaleNoList(result.command.scales).empty()) {
      return Fail("the scale list \"" + result.command.scales + "\" names no scale 1..255");
    }
    return true;
  }

  bool CheckTable(bool ok_table, const std::string& which) {
    if (!seen_table) return Fail("\"" + command_name + "\" needs --table T");
    if (!ok_table) {
      return Fail("unknown table " + std::to_string(result.command.table) + " for \"" +
                  command_name + "\"; it takes " + which);
    }
    return true;
  }

  bool CheckPositional(size_t most, size_t least, const char* what) {
    if (positional.size() > most) return Fail("too many arguments: \"" + positional[most] + "\"");
    if (positional.size() < least) return Fail("\"" + command_name + "\" needs " + what);
    return true;
  }

  bool Check() {
    Command& c = result.command;
    switch (c.kind) {
      case CommandKind::Help:
        return true;
      case CommandKind::Send: {
        if (!CheckScaleList()) return false;
        const bool known = c.prebuilt ? c.table > 0 : Listed(Sendable, c.table);
        if (!CheckTable(known, c.prebuilt ? std::string("a table code above 0")
                                          : ListText(Sendable) + " (any table with --prebuilt)")) {
          return false;
        }
        // The clock table is made from the current time and needs no file.
        const bool needs_file = c.table != kDateTimeTable;
        if (!CheckPositional(1, needs_file ? 1 : 0, "a data FILE")) return false;
        if (!positional.empty()) c.file = positional[0];
        if (needs_file && !Readable(c.file))
          return Fail("cannot read the data file \"" + c.file + "\"");
        return true;
      }
      case CommandKind::Recv:
        if (!seen_scale) return Fail("\"recv\" needs --scale N");
        if (c.scale < 1 || c.scale > 255) {
          return Fail("--scale " + std::to_string(c.scale) + " is no scale 1..255");
        }
        if (!CheckTable(Listed(Receivable, c.table), ListText(Receivable))) return false;
        if (!CheckPositional(1, 1, "an output file OUT")) return false;
        c.file = positional[0];
        return true;
      case CommandKind::Delete:
        if (!CheckScaleList()) return false;
        if (!CheckTable(Listed(Deletable, c.table), ListText(Deletable))) return false;
        return CheckPositional(0, 0, "");
      case CommandKind::Clock:
        if (!CheckScaleList()) return false;
        return CheckPositional(0, 0, "");
      case CommandKind::Dialog:
        return CheckPositional(0, 0, "");
    }
    return true;
  }

  bool Run() {
    result.ok = true;
    for (at = 0; at < args.size(); ++at) {
      const std::string& a = args[at];
      if (a == "--help" || a == "-h") {
        result.command = Command();
        result.command.help_topic = command_name;
        return true;
      }
      if (a.size() > 1 && a[0] == '-') {
        if (!Option(a)) return false;
        continue;
      }
      if (!command_name.empty()) {
        positional.push_back(a);
        continue;
      }
      command_name = a;
      if (a == "send") {
        result.command.kind = CommandKind::Send;
      } else if (a == "recv") {
        result.command.kind = CommandKind::Recv;
      } else if (a == "delete") {
        result.command.kind = CommandKind::Delete;
      } else if (a == "clock") {
        result.command.kind = CommandKind::Clock;
      } else if (a == "dialog") {
        result.command.kind = CommandKind::Dialog;
      } else if (a == "help") {
        // "help COMMAND" is the same as "COMMAND --help".
        result.command = Command();
        if (at + 1 < args.size()) result.command.help_topic = args[at + 1];
        return true;
      } else {
        return Fail("unknown command \"" + a + "\"");
      }
    }
    if (command_name.empty()) return true;  // no command: the tool's help
    return Check();
  }
};

const char kToolHelp[] =
    "usage: veltrax COMMAND [OPTIONS]\n"
    "\n"
    "A host program for the Veltrax library: runs one job on networked label\n"
    "scales and shows the progress dialog's grid on the terminal.\n"
    "\n"
    "commands:\n"
    "  send    --scales LIST --table T [--prebuilt] [--delete-flag N] FILE\n"
    "                                   send a table (a host data file or a frame file)\n"
    "  recv    --scale N --table T [--from N --to M] OUT\n"
    "                                   receive a table from one scale into OUT\n"
    "  delete  --scales LIST --table T [--from N --to M]\n"
    "                                   delete records (all when --from and --to are 0)\n"
    "  clock   --scales LIST            set the scales' clocks to this computer's time\n"
    "  dialog                           show the empty dialog, which closes itself\n"
    "  help [COMMAND]                   this text, or a command's\n"
    "\n"
    "options of every command:\n"
    "  --app-dir DIR  the folder of ScaleAddress.ini, config.ini, Language.ini and\n"
    "                 tmp/ (default: the folder of the veltrax program)\n"
    "  --hidden       run the job without the dialog; Ctrl-C then ends the program\n"
    "  --help         help for the tool or for the command before it\n"
    "\n"
    "LIST is a comma-separated list of scale numbers 1..255, e.g. 1,2,3.\n"
    "\n"
    "keys while the dialog is on screen:\n"
    "  Ctrl-C         press the button: Stop while the job runs\n"
    "  Enter          press the button once it reads \"完成\" (a failed or stopped job)\n"
    "\n"
    "exit codes:\n"
    "   0  every scale succeeded\n"
    "   2  an argument the tool cannot use (unknown table, missing file, a list with\n"
    "      no scale, ...); nothing was sent\n"
    "  11  result -1: no usable scale, or a scale did not succeed (also a stopped job\n"
    "      whose dialog closed itself)\n"
    "  12  result -2: the data format was refused\n"
    "  13  result -3: the data file is missing, or the table is not the operation's\n"
    "  14  result -4: no converter for the table, or the table can only be deleted whole\n"
    "  15  result -5: converting the data produced no frame\n"
    "  99  result 99: stopped while scales were working, then closed with \"完成\"\n"
    "   1  any other result\n";

const char kSendHelp[] =
    "usage: veltrax send --scales LIST --table T [--prebuilt] [--delete-flag N] FILE\n"
    "\n"
    "Sends FILE to every scale of LIST.\n"
    "  --table T        the table: 1207 (items), 1208, 1209, 1214, 1216, 1238 (the\n"
    "                   clock, no FILE needed) or 1999 (a binary file in 1024-byte blocks)\n"
    "  --prebuilt       FILE holds ready 1500-byte frames and is sent unchanged; any\n"
    "                   table code goes\n"
    "  --delete-flag N  send-or-delete: a non-zero N runs the job as a delete of the\n"
    "                   records sent (for 1207, N=1 marks every frame as a delete)\n"
    "Host data files are comma-separated text lines, 8-bit or UTF-16.\n";

const char kRecvHelp[] =
    "usage: veltrax recv --scale N --table T [--from N --to M] OUT\n"
    "\n"
    "Receives table T from scale N into the text file OUT (UTF-16, one line per\n"
    "record). --from and --to limit the record numbers, both inclusive; 0 and 0\n"
    "(the default) take every record.\n"
    "Tables: 1204, 1207, 1208, 1209, 1214, 1215, 1216, 1217, 1218, 1230, 1231,\n"
    "1992, 1999.\n";

const char kDeleteHelp[] =
    "usage: veltrax delete --scales LIST --table T [--from N --to M]\n"
    "\n"
    "Deletes records FromNo..ToNo of table T on every scale of LIST; 0 and 0 (the\n"
    "default) delete the whole table.\n"
    "Tables: 1204, 1207, 1208, 1209, 1214, 1215, 1818 (ranges or whole), 1216,\n"
    "1262, 1817, 1832, 1837 (whole only).\n";

const char kClockHelp[] =
    "usage: veltrax clock --scales LIST\n"
    "\n"
    "Sets the clock of every scale of LIST to this computer's date and time\n"
    "(a send of table 1238).\n";

const char kDialogHelp[] =
    "usage: veltrax dialog\n"
    "\n"
    "Shows the progress dialog with no job; it closes itself about 2.5 s later.\n"
    "Its settings are read from --app-dir, or else from the current folder.\n";

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Parser parser(args);
  parser.Run();
  return parser.result;
}

std::string HelpText(const std::string& command) {
  if (command == "send") return kSendHelp;
  if (command == "recv") return kRecvHelp;
  if (command == "delete") return kDeleteHelp;
  if (command == "clock") return kClockHelp;
  if (command == "dialog") return kDialogHelp;
  return kToolHelp;
}

}  // namespace veltrax::tool
