#include "veltrax/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>

#include "controller/scale_list_tokens.h"
#include "records/delete_request_list.h"
#include "settings/scale_limits.h"
#include "veltrax/sync_tables.h"
#include "veltrax/table_lists.h"

namespace veltrax::tool {
namespace {

// "1..255": the scale numbers, as refusals name them.
std::string ScaleRange() {
  return std::to_string(settings::kFirstScale) + ".." + std::to_string(settings::kLastScale);
}

// Whole decimal integers only, read without the locale.
bool ReadInt(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused while "-5" is
  // read. The test of stop refuses "12x", and a number too large for int comes back as an error.
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && stop == end;
}

// "-" names standard input, which is always there to be read.
bool Readable(const std::string& path) {
  if (path == "-") return true;
  // A probe only: the stream closes on return, and the command opens the file again by itself.
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

// Why a file that did not open cannot be read, in the system's words.
std::string FileProblem(const std::string& path) {
  // Cleared first, or a code left by an earlier call could be reported as the reason. A failure
  // that leaves it at 0 gets the general text at the end.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) {
    std::fclose(file);
    return "it is not a readable file";
  }
  return errno != 0 ? std::strerror(errno) : "it does not open";
}

struct NamedCommand {
  const char* name;
  CommandKind kind;
};

constexpr NamedCommand kCommands[] = {
    {"send", CommandKind::Send},       {"recv", CommandKind::Recv},
    {"delete", CommandKind::Delete},   {"clock", CommandKind::Clock},
    {"dialog", CommandKind::Dialog},   {"show", CommandKind::Show},
    {"check", CommandKind::Check},     {"convert", CommandKind::Convert},
    {"copy", CommandKind::Copy},       {"backup", CommandKind::Backup},
    {"restore", CommandKind::Restore}, {"status", CommandKind::Status},
    {"sync", CommandKind::Sync},       {"diff", CommandKind::Diff},
};

struct Parser {
  explicit Parser(const std::vector<std::string>& arguments) : args(arguments) {}

  // A reference to the caller's vector, which must outlive the parser.
  const std::vector<std::string>& args;
  // Index of the argument being read. Value moves it on when it takes the next argument, so the
  // loop in Run does not meet that argument again.
  size_t at = 0;
  ParseResult result;
  std::string command_name;
  std::vector<std::string> positional;
  // Whether the option was given at all, which the value alone cannot tell. For copy, --from sets
  // seen_scale and --to sets seen_scales.
  bool seen_scales = false, seen_scale = false, seen_table = false;

  // Returns false in every case, so that a caller can write "return Fail(...)". It sets the usage
  // exit code; a caller that wants another one must set it after this call.
  bool Fail(const std::string& message) {
    result.ok = false;
    result.error = message;
    result.exit_code = kExitUsage;
    return false;
  }

  // The value written into the option ("--table=1207"), if it had one.
  bool has_inline = false;
  std::string inline_value;

  // An inline value is used first. Otherwise the next argument is taken whatever it looks like, so
  // "--from -5" reads -5, and "-o --help" names an output file "--help" instead of asking for
  // help.
  bool Value(const std::string& option, std::string* value) {
    if (has_inline) {
      has_inline = false;
      *value = inline_value;
      return true;
    }
    if (at + 1 >= args.size()) return Fail(option + " needs a value");
    *value = args[++at];
    return true;
  }

  // An option that takes no value refuses "--hidden=yes".
  bool Flag(const std::string& option) {
    if (has_inline) return Fail(option + " takes no value");
    return true;
  }

  bool IntValue(const std::string& option, int* value) {
    std::string text;
    if (!Value(option, &text)) return false;
    if (!ReadInt(text, value)) return Fail(option + " needs a whole number, not \"" + text + "\"");
    return true;
  }

  // Compares with the command kind known so far, so "--table 1207 send" is refused although send
  // takes --table. The empty command name tells that case from an option that belongs to another
  // command.
  bool Allowed(const std::string& option, std::initializer_list<CommandKind> kinds) {
    if (std::find(kinds.begin(), kinds.end(), result.command.kind) != kinds.end()) return true;
    if (command_name.empty()) return Fail("the option " + option + " must follow a command");
    return Fail("the option " + option + " does not belong to \"" + command_name + "\"");
  }

  // The option's long name, with a value written into it kept aside.
  std::string LongName(const std::string& given) {
    using K = CommandKind;
    const CommandKind kind = result.command.kind;
    std::string a = given;
    has_inline = false;
    const size_t equals = a.find('=');
    if (a.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      has_inline = true;
      inline_value = a.substr(equals + 1);
      a.erase(equals);
    } else if (a.size() > 2 && a[1] != '-') {
      // A short option's value may follow it at once: -s1, -s=1, -t1207.
      has_inline = true;
      inline_value = a.substr(a[2] == '=' ? 3 : 2);
      a.erase(2);
    }
    if (a == "-s") {
      return kind == K::Recv || kind == K::Backup || kind == K::Diff ? "--scale" : "--scales";
    }
    if (a == "-t") return "--table";
    if (a == "-C") return "--app-dir";
    if (a == "-q") return "--quiet";
    if (a == "-v") return "--verbose";
    if (a == "-o") return "--output";
    return a;
  }

  // The options of every command; nothing when a is none of them.
  std::optional<bool> CommonOption(const std::string& a) {
    Command& c = result.command;
    if (a == "--app-dir") {
      c.app_dir_source = AppDirSource::Option;
      if (!Value(a, &c.app_dir)) return false;
      if (c.app_dir.empty()) return Fail("--app-dir needs a folder, not an empty text");
      return true;
    }
    if (a == "--hidden") return Flag(a) && (c.hidden = true);
    if (a == "--quiet") return Flag(a) && (c.quiet = true);
    if (a == "--json") return Flag(a) && (c.json = true);
    if (a == "--verbose") return Flag(a) && (c.verbose = true);
    if (a != "--lang") return std::nullopt;
    std::string name;
    if (!Value(a, &name)) return false;
    if (name == "zh") {
      c.language = 0;
    } else if (name == "en") {
      c.language = 1;
    } else if (name == "ru") {
      c.language = 2;
    } else {
      return Fail("--lang takes en, ru or zh, not \"" + name + "\"");
    }
    return true;
  }

  // The scales and the table: which scales, and scale or record numbers.
  std::optional<bool> TargetOption(const std::string& a) {
    Command& c = result.command;
    using K = CommandKind;
    if (a == "--scales") {
      seen_scales = true;
      return Allowed(a, {K::Send, K::Delete, K::Clock, K::Status, K::Sync}) && Value(a, &c.scales);
    }
    if (a == "--scale") {
      seen_scale = true;
      return Allowed(a, {K::Recv, K::Backup, K::Diff}) && IntValue(a, &c.scale);
    }
    // copy --from N --to LIST, restore --to LIST: scales, not record numbers.
    if (a == "--from" && c.kind == K::Copy) {
      seen_scale = true;
      return IntValue(a, &c.scale);
    }
    if (a == "--to" && (c.kind == K::Copy || c.kind == K::Restore)) {
      seen_scales = true;
      return Value(a, &c.scales);
    }
    if (a == "--table") {
      seen_table = true;
      return Allowed(a, {K::Send, K::Recv, K::Delete, K::Check, K::Convert, K::Copy, K::Sync,
                         K::Diff}) &&
             IntValue(a, &c.table);
    }
    if (a == "--from") return Allowed(a, {K::Recv, K::Delete}) && IntValue(a, &c.from);
    if (a == "--to") return Allowed(a, {K::Recv, K::Delete}) && IntValue(a, &c.to);
    return std::nullopt;
  }

  // The options of one command or a few.
  bool CommandOption(const std::string& a, const std::string& given) {
    Command& c = result.command;
    using K = CommandKind;
    if (a == "--as-host-file") return Allowed(a, {K::Recv}) && Flag(a) && (c.as_host_file = true);
    if (a == "--full") return Allowed(a, {K::Sync}) && Flag(a) && (c.full = true);
    if (a == "--verify") return Allowed(a, {K::Sync, K::Diff}) && Flag(a) && (c.verify = true);
    if (a == "--dry-run") return Allowed(a, {K::Sync}) && Flag(a) && (c.dry_run = true);
    if (a == "--show") return Allowed(a, {K::Check}) && Flag(a) && (c.show_records = true);
    if (a == "--prebuilt") return Allowed(a, {K::Send}) && Flag(a) && (c.prebuilt = true);
    if (a == "--delete-flag") {
      c.has_delete_flag = true;
      return Allowed(a, {K::Send, K::Convert}) && IntValue(a, &c.delete_flag);
    }
    if (a == "--output") {
      if (!Allowed(a, {K::Convert}) || !Value(a, &c.output)) return false;
      if (c.output.empty()) return Fail("--output needs a file name, not an empty text");
      return true;
    }
    return Fail("unknown option " + given);
  }

  bool Option(const std::string& given) {
    const std::string a = LongName(given);
    if (const std::optional<bool> common = CommonOption(a)) return *common;
    if (const std::optional<bool> target = TargetOption(a)) return *target;
    return CommandOption(a, given);
  }

  bool ScaleInRange(int scale, const std::string& option) {
    if (settings::IsScaleNumber(scale)) return true;
    return Fail(option + " " + std::to_string(scale) + " is no scale " + ScaleRange());
  }

  bool ListNamesAScale() {
    if (!ParseScaleNoList(result.command.scales).empty()) return true;
    return Fail("the scale list \"" + result.command.scales + "\" names no scale " + ScaleRange());
  }

  bool CheckScaleList() {
    if (!seen_scales) return Fail("\"" + command_name + "\" needs --scales LIST");
    return ListNamesAScale();
  }

  // The caller works out ok_table beforehand, so without --table it speaks of a code nobody typed.
  // That is why the missing option is reported first, before ok_table is looked at.
  bool CheckTable(bool ok_table, const std::string& which) {
    if (!seen_table) return Fail("\"" + command_name + "\" needs --table T");
    if (!ok_table) {
      return Fail("unknown table " + std::to_string(result.command.table) + " for \"" +
                  command_name + "\"; it takes " + which);
    }
    return true;
  }

  // The range a delete job would refuse, refused here with its reason, by
  // the rules the library applies (numbers compared unsigned, 0 skipped).
  bool CheckDeleteRange() {
    const Command& c = result.command;
    // 0 and 0 ask for the whole table, so there are no numbers to count.
    if (c.from == 0 && c.to == 0) return true;
    const std::string range = "--from " + std::to_string(c.from) + " --to " + std::to_string(c.to);
    const uint64_t orders = records::DeleteOrderCount(c.from, c.to);
    // With --from 5 --to 3 no number is left. With --from -1 --to 5 the start counts as 4294967295
    // and lies above 5 as well, which is why the text explains negative numbers when one was
    // given.
    if (orders == 0) {
      return Fail(
          "the range " + range + " holds no record number to delete: --from lies above " + "--to" +
          (c.from < 0 || c.to < 0 ? " (a negative number stands for itself plus 4294967296)" : ""));
    }
    // A count equal to the limit still passes.
    if (orders > records::kMaxDeleteOrders) {
      return Fail("the range " + range + " holds " + std::to_string(orders) +
                  " record numbers, more than the " + std::to_string(records::kMaxDeleteOrders) +
                  " one delete job takes (a frame of 1500 bytes each)");
    }
    return true;
  }

  // The upper bound comes first in the parameters, and positional[most] is the first word too
  // many. With 1 and 0 the word is optional; with 0 and 0 none is taken and the text in what is
  // never used.
  bool CheckPositional(size_t most, size_t least, const char* what) {
    if (positional.size() > most) return Fail("too many arguments: \"" + positional[most] + "\"");
    if (positional.size() < least) return Fail("\"" + command_name + "\" needs " + what);
    return true;
  }

  // The data file of a send, check, convert or sync: one that can be read.
  bool ReadableDataFile() {
    const std::string& file = result.command.file;
    if (Readable(file)) return true;
    Fail("cannot read the data file \"" + file + "\": " + FileProblem(file));
    result.exit_code = kExitNoDataFile;
    return false;
  }

  bool CheckConvert() {
    Command& c = result.command;
    if (!CheckTable(Takes(TableUse::Send, c.table), ListOf(TableUse::Send))) return false;
    const bool needs_file = NeedsDataFile(c.table);
    if (!CheckPositional(1, needs_file ? 1 : 0, "a data FILE")) return false;
    if (!positional.empty()) c.file = positional[0];
    if (c.output.empty()) return Fail("\"convert\" needs -o FRAMES, the frame file to write");
    return !needs_file || ReadableDataFile();
  }

  bool CheckCheck() {
    Command& c = result.command;
    if (!CheckTable(Takes(TableUse::Check, c.table), ListOf(TableUse::Check))) return false;
    if (!CheckPositional(1, 1, "a data FILE")) return false;
    c.file = positional[0];
    return ReadableDataFile();
  }

  bool CheckCopy() {
    Command& c = result.command;
    if (!seen_scale) return Fail("\"copy\" needs --from N, the scale to copy from");
    if (!ScaleInRange(c.scale, "--from")) return false;
    if (!seen_scales) return Fail("\"copy\" needs --to LIST, the scales to copy to");
    if (!ListNamesAScale()) return false;
    if (!CheckTable(Takes(TableUse::RoundTrip, c.table), ListOf(TableUse::RoundTrip))) {
      return false;
    }
    return CheckPositional(0, 0, "");
  }

  bool CheckBackup() {
    Command& c = result.command;
    if (!seen_scale) return Fail("\"backup\" needs --scale N");
    if (!ScaleInRange(c.scale, "--scale")) return false;
    if (!CheckPositional(1, 1, "a folder DIR for the table files")) return false;
    c.dir = positional[0];
    return true;
  }

  // The backup folder must exist too: CheckNamedFolders asks the system.
  bool CheckRestore() {
    Command& c = result.command;
    if (!CheckPositional(1, 1, "the folder DIR of a backup")) return false;
    c.dir = positional[0];
    if (!seen_scales) return Fail("\"restore\" needs --to LIST");
    return ListNamesAScale();
  }

  bool CheckShow() {
    Command& c = result.command;
    if (!CheckPositional(1, 1, "a FRAMEFILE")) return false;
    c.file = positional[0];
    if (!Readable(c.file)) {
      return Fail("cannot read the frame file \"" + c.file + "\": " + FileProblem(c.file));
    }
    return true;
  }

  bool CheckSend() {
    Command& c = result.command;
    if (!CheckScaleList()) return false;
    const bool known = c.prebuilt ? c.table > 0 : Takes(TableUse::Send, c.table);
    if (!CheckTable(known, c.prebuilt ? std::string("a table code above 0")
                                      : ListOf(TableUse::Send) + " (any table with --prebuilt)")) {
      return false;
    }
    const bool needs_file = NeedsDataFile(c.table);
    if (!CheckPositional(1, needs_file ? 1 : 0, "a data FILE")) return false;
    if (!positional.empty()) c.file = positional[0];
    return !needs_file || ReadableDataFile();
  }

  bool CheckRecv() {
    Command& c = result.command;
    if (!seen_scale) return Fail("\"recv\" needs --scale N");
    if (!ScaleInRange(c.scale, "--scale")) return false;
    if (!CheckTable(Takes(TableUse::Receive, c.table), ListOf(TableUse::Receive))) return false;
    if (c.as_host_file && !Takes(TableUse::RoundTrip, c.table)) {
      return Fail("--as-host-file takes a table a send takes back: " + ListOf(TableUse::RoundTrip));
    }
    if (!CheckPositional(1, 1, "an output file OUT")) return false;
    c.file = positional[0];
    if (c.json && c.file == "-") {
      return Fail(
          "--json puts the report on standard output, so \"recv\" cannot write the "
          "table there too: give OUT a file");
    }
    return true;
  }

  bool CheckDelete() {
    const Command& c = result.command;
    if (!CheckScaleList()) return false;
    if (!CheckTable(Takes(TableUse::Delete, c.table), ListOf(TableUse::Delete))) return false;
    if (!CheckPositional(0, 0, "")) return false;
    return CheckDeleteRange();
  }

  bool CheckSync() {
    Command& c = result.command;
    if (c.kind == CommandKind::Sync && seen_scales && !CheckScaleList()) return false;
    if (c.kind == CommandKind::Diff && !seen_scale) return Fail("\"diff\" needs --scale N");
    if (c.kind == CommandKind::Diff && !ScaleInRange(c.scale, "--scale")) return false;
    if (!CheckTable(IsSyncTable(c.table), ListOf(SyncTables()))) return false;
    if (!CheckPositional(1, 1, "a data FILE")) return false;
    c.file = positional[0];
    if (c.file == "-") return Fail("\"" + command_name + "\" reads FILE twice: give a file, not -");
    return ReadableDataFile();
  }

  bool Check() {
    switch (result.command.kind) {
      case CommandKind::Help:
      case CommandKind::Version:
        return true;
      case CommandKind::Convert:
        return CheckConvert();
      case CommandKind::Check:
        return CheckCheck();
      case CommandKind::Copy:
        return CheckCopy();
      case CommandKind::Backup:
        return CheckBackup();
      case CommandKind::Restore:
        return CheckRestore();
      case CommandKind::Show:
        return CheckShow();
      case CommandKind::Send:
        return CheckSend();
      case CommandKind::Recv:
        return CheckRecv();
      case CommandKind::Delete:
        return CheckDelete();
      case CommandKind::Clock:
        return CheckScaleList() && CheckPositional(0, 0, "");
      case CommandKind::Dialog:
        return CheckPositional(0, 0, "");
      case CommandKind::Sync:
      case CommandKind::Diff:
        return CheckSync();
      case CommandKind::Status:
        // Without a list: every scale the address books name.
        return (!seen_scales || CheckScaleList()) && CheckPositional(0, 0, "");
    }
    return true;
  }

  bool NameCommand(const std::string& name) {
    command_name = name;
    for (const NamedCommand& command : kCommands) {
      if (name == command.name) {
        result.command.kind = command.kind;
        return true;
      }
    }
    return Fail("unknown command \"" + name + "\"");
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
      if (a == "--version" || a == "-V") {
        result.command = Command();
        result.command.kind = CommandKind::Version;
        return true;
      }
      if (a.size() > 1 && a[0] == '-') {
        if (!Option(a)) return false;
      } else if (!command_name.empty()) {
        positional.push_back(a);
      } else if (a == "help") {
        // "help COMMAND" is the same as "COMMAND --help".
        result.command = Command();
        if (at + 1 < args.size()) result.command.help_topic = args[at + 1];
        return true;
      } else if (!NameCommand(a)) {
        return false;
      }
    }
    if (command_name.empty()) return true;  // no command: the tool's help
    return Check();
  }
};

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args, const char* app_dir_env) {
  Parser parser(args);
  // Stored before the walk so that --app-dir can replace it. An empty variable counts as not set
  // and leaves the default folder of Command in place.
  if (app_dir_env != nullptr && *app_dir_env != '\0') {
    parser.result.command.app_dir = app_dir_env;
    parser.result.command.app_dir_source = AppDirSource::Environment;
  }
  parser.Run();
  // A failed parse keeps the code that Fail or Check has set, and main exits with it.
  if (parser.result.ok) parser.result.exit_code = 0;
  return parser.result;
}

void CheckNamedFolders(platform::Env& env, ParseResult& parsed) {
  const Command& c = parsed.command;
  if (!parsed.ok || c.kind != CommandKind::Restore) return;
  if (env.FolderExists(env.AnsiToUtf16(c.dir))) return;
  parsed.ok = false;
  parsed.error = "the backup folder \"" + c.dir + "\" does not exist";
  parsed.exit_code = kExitUsage;
}

}  // namespace veltrax::tool
