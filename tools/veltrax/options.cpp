/*
 * Turns the argument list into a checked Command, or into an error text with an exit code, before
 * any job starts. One Parser walks the arguments from left to right: the first plain word names
 * the command, options fill its fields at once, and further plain words are kept aside. After the
 * walk, Check applies the rules of that command and moves the plain words into its fields. An
 * option tied to certain commands is judged by the command known at that moment, so it must follow
 * the command word.
 */
#include "veltrax/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>

#include "controller/scale_list_tokens.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "records/delete_request_list.h"
#include "records/table_catalog.h"
#include "veltrax/host_form.h"
#include "veltrax/scale_status.h"
#include "veltrax/sync_command.h"
#include "veltrax/sync_records.h"

namespace veltrax::tool {
namespace {

// The tables an operation takes, in code order (any table goes as a
// prebuilt frame file).
bool Sendable(const records::TableInfo& t) { return t.convert != nullptr; }
bool Receivable(const records::TableInfo& t) { return t.receivable; }
// Any admission but No passes; whether the table takes a range or is deleted whole is not looked
// at here.
bool Deletable(const records::TableInfo& t) {
  return t.delete_admission != records::DeleteAdmission::No;
}

// Takes the same test as ListText, so the tables a command accepts and those its error text names
// come from one source. A code the catalog lacks gives false.
bool Listed(bool (*takes)(const records::TableInfo&), int table) {
  const records::TableInfo* info = records::FindTable(table);
  return info != nullptr && takes(*info);
}

std::string ListText(bool (*takes)(const records::TableInfo&)) {
  std::string text;
  for (const records::TableInfo& t : records::AllTables()) {
    if (takes(t)) text += (text.empty() ? "" : ", ") + std::to_string(t.data_type);
  }
  return text;
}

// The tables whose host data file is text lines (what check reads).
bool TextTable(const records::TableInfo& t) {
  // A converter alone is not enough: tables sent from a binary file or made from the clock have no
  // text lines to check.
  return t.convert != nullptr && t.source == records::SendSource::TextFile;
}

// A send or convert of the table reads a host data file (the clock table's
// frames are made from the current time).
bool NeedsDataFile(int table) {
  const records::TableInfo* info = records::FindTable(table);
  // A code outside the catalog counts as needing a file. A prebuilt send relies on this, since it
  // takes codes the catalog may lack.
  return info == nullptr || info->source != records::SendSource::Clock;
}

// Serves copy's table and --as-host-file alike, so both accept exactly the list that backup and
// restore walk in main.cpp.
bool RoundTrips(int table) {
  const std::vector<int> tables = RoundTripTables();
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

std::string RoundTripText() {
  std::string text;
  for (int t : RoundTripTables()) text += (text.empty() ? "" : ", ") + std::to_string(t);
  return text;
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

// The state of one pass over the arguments. Its checking methods return false once Fail has
// recorded an error, so they can be chained with && and the first error ends the parse. The
// command is filled as the walk goes on, so after a failure it holds only what was read until
// then.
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

  // Handles one argument that starts with a dash, in three steps: split off an attached value,
  // turn a short name into its long one, then set the field. The order matters, because "-t1207"
  // matches "-t" only after the split and "--table" only after the renaming.
  bool Option(const std::string& given) {
    Command& c = result.command;
    using K = CommandKind;
    std::string a = given;
    has_inline = false;
    const size_t equals = a.find('=');
    // "--table=1207" leaves a as "--table" and inline_value as "1207". The split is at the first
    // equals sign, so the value may hold further ones, and "--table=" gives an empty value rather
    // than taking the next argument.
    if (a.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      has_inline = true;
      inline_value = a.substr(equals + 1);
      a.erase(equals);
    } else if (a.size() > 2 && a[1] != '-') {
      // A short option's value may follow it at once: -s1, -s=1, -t1207.
      has_inline = true;
      // For "-s=1" the value starts at index 3, for "-t1207" at index 2. A plain "-s" has only two
      // characters, never gets here, and so takes the next argument as its value.
      inline_value = a.substr(a[2] == '=' ? 3 : 2);
      a.erase(2);
    }
    // Short forms of the common options.
    if (a == "-s") {
      // The short form means one scale or a list depending on the command: "recv -s 1" fills
      // scale, "send -s 1,2" fills scales. For copy and restore it becomes --scales, which Allowed
      // refuses, because they name their scales with --from and --to.
      a = c.kind == K::Recv || c.kind == K::Backup || c.kind == K::Diff ? "--scale" : "--scales";
    }
    if (a == "-t") a = "--table";
    if (a == "-C") a = "--app-dir";
    if (a == "-q") a = "--quiet";
    if (a == "-v") a = "--verbose";
    if (a == "-o") a = "--output";
    if (a == "--app-dir") {
      // Replaces the source that ParseCommandLine may have stored from the environment. This
      // option and those down to --lang do not call Allowed, so they may also stand before the
      // command.
      c.app_dir_source = AppDirSource::Option;
      if (!Value(a, &c.app_dir)) return false;
      if (c.app_dir.empty()) return Fail("--app-dir needs a folder, not an empty text");
      return true;
    }
    // The assignment doubles as the result: when Flag passes, the field is set and the whole
    // expression is true; when it fails, the field is left alone. The other flags work the same
    // way.
    if (a == "--hidden") return Flag(a) && (c.hidden = true);
    if (a == "--quiet") return Flag(a) && (c.quiet = true);
    if (a == "--json") return Flag(a) && (c.json = true);
    if (a == "--verbose") return Flag(a) && (c.verbose = true);
    if (a == "--lang") {
      std::string name;
      if (!Value(a, &name)) return false;
      if (name == "zh") {
        // The same indexes that LanguageOfLocale returns. Any of the three differs from
        // kLanguageFromConfig, which makes main skip the locale.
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
    if (a == "--scales") {
      // Set ahead of Allowed and Value; if either fails, the parse ends and the mark is not read
      // again.
      seen_scales = true;
      return Allowed(a, {K::Send, K::Delete, K::Clock, K::Status, K::Sync}) && Value(a, &c.scales);
    }
    if (a == "--scale") {
      seen_scale = true;
      return Allowed(a, {K::Recv, K::Backup, K::Diff}) && IntValue(a, &c.scale);
    }
    if (a == "--as-host-file") return Allowed(a, {K::Recv}) && Flag(a) && (c.as_host_file = true);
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
    if (a == "--full") return Allowed(a, {K::Sync}) && Flag(a) && (c.full = true);
    if (a == "--verify") return Allowed(a, {K::Sync, K::Diff}) && Flag(a) && (c.verify = true);
    if (a == "--dry-run") return Allowed(a, {K::Sync}) && Flag(a) && (c.dry_run = true);
    if (a == "--show") return Allowed(a, {K::Check}) && Flag(a) && (c.show_records = true);
    if (a == "--prebuilt") return Allowed(a, {K::Send}) && Flag(a) && (c.prebuilt = true);
    if (a == "--delete-flag") {
      // Records that the option was given, so that "--delete-flag 0" can be told from no option.
      c.has_delete_flag = true;
      return Allowed(a, {K::Send, K::Convert}) && IntValue(a, &c.delete_flag);
    }
    if (a == "--output") {
      // An empty name is refused here, so the empty output that Check finds for convert means that
      // the option is missing.
      if (!Allowed(a, {K::Convert}) || !Value(a, &c.output)) return false;
      if (c.output.empty()) return Fail("--output needs a file name, not an empty text");
      return true;
    }
    // Names the argument as it was typed, since a may have lost its value and been renamed by now.
    return Fail("unknown option " + given);
  }

  // The option's name is passed in because copy takes its scale from --from, while recv, backup
  // and diff take theirs from --scale.
  bool ScaleInRange(int scale, const std::string& option) {
    if (scale >= 1 && scale <= 255) return true;
    return Fail(option + " " + std::to_string(scale) + " is no scale 1..255");
  }

  bool CheckScaleList() {
    if (!seen_scales) return Fail("\"" + command_name + "\" needs --scales LIST");
    // The list is refused only when nothing is left of it after parsing. It stays in the command
    // as text, not as the parsed numbers.
    if (ParseScaleNoList(result.command.scales).empty()) {
      return Fail("the scale list \"" + result.command.scales + "\" names no scale 1..255");
    }
    return true;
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

  // Runs after the whole walk, so the order of options and plain words behind the command does not
  // matter. A plain word is moved into file or dir only after CheckPositional has passed, which is
  // what makes reading positional[0] valid. The first rule that fails ends the check.
  bool Check() {
    Command& c = result.command;
    switch (c.kind) {
      case CommandKind::Help:
      case CommandKind::Version:
        return true;
      case CommandKind::Convert: {
        if (!CheckTable(Listed(Sendable, c.table), ListText(Sendable))) return false;
        // For the clock table FILE is optional, since its frames come from the current time. A
        // FILE given all the same is stored, but not tested for reading.
        const bool needs_file = NeedsDataFile(c.table);
        if (!CheckPositional(1, needs_file ? 1 : 0, "a data FILE")) return false;
        if (!positional.empty()) c.file = positional[0];
        if (c.output.empty()) return Fail("\"convert\" needs -o FRAMES, the frame file to write");
        if (needs_file && !Readable(c.file)) {
          Fail("cannot read the data file \"" + c.file + "\": " + FileProblem(c.file));
          // Must follow Fail, which has just set the usage code. This way a data file that does
          // not open ends the program with a code of its own.
          result.exit_code = kExitNoDataFile;
          return false;
        }
        return true;
      }
      case CommandKind::Check: {
        // Uses TextTable where send and convert use Sendable: a table sent from a binary file is
        // refused here although send takes it.
        if (!CheckTable(Listed(TextTable, c.table), ListText(TextTable))) return false;
        if (!CheckPositional(1, 1, "a data FILE")) return false;
        c.file = positional[0];
        if (!Readable(c.file)) {
          Fail("cannot read the data file \"" + c.file + "\": " + FileProblem(c.file));
          result.exit_code = kExitNoDataFile;
          return false;
        }
        return true;
      }
      case CommandKind::Copy:
        if (!seen_scale) return Fail("\"copy\" needs --from N, the scale to copy from");
        if (!ScaleInRange(c.scale, "--from")) return false;
        if (!seen_scales) return Fail("\"copy\" needs --to LIST, the scales to copy to");
        // CheckScaleList is not used, since its text asks for --scales, while copy and restore
        // call the list --to.
        if (ParseScaleNoList(c.scales).empty()) {
          return Fail("the scale list \"" + c.scales + "\" names no scale 1..255");
        }
        if (!CheckTable(RoundTrips(c.table), RoundTripText())) return false;
        return CheckPositional(0, 0, "");
      case CommandKind::Backup:
        if (!seen_scale) return Fail("\"backup\" needs --scale N");
        if (!ScaleInRange(c.scale, "--scale")) return false;
        // The folder need not exist yet: main creates it before the first table is received.
        if (!CheckPositional(1, 1, "a folder DIR for the table files")) return false;
        c.dir = positional[0];
        return true;
      case CommandKind::Restore:
        if (!CheckPositional(1, 1, "the folder DIR of a backup")) return false;
        c.dir = positional[0];
        if (!seen_scales) return Fail("\"restore\" needs --to LIST");
        if (ParseScaleNoList(c.scales).empty()) {
          return Fail("the scale list \"" + c.scales + "\" names no scale 1..255");
        }
        // Unlike backup, restore needs a folder that is already there. Table files missing from it
        // are no error; main passes over them.
        if (!platform::FolderExists(platform::SystemEnv().AnsiToUtf16(c.dir))) {
          return Fail("the backup folder \"" + c.dir + "\" does not exist");
        }
        return true;
      case CommandKind::Show:
        if (!CheckPositional(1, 1, "a FRAMEFILE")) return false;
        c.file = positional[0];
        if (!Readable(c.file)) {
          // Keeps the usage code that Fail sets, where an unreadable data file of send, check or
          // convert gets kExitNoDataFile.
          return Fail("cannot read the frame file \"" + c.file + "\": " + FileProblem(c.file));
        }
        return true;
      case CommandKind::Send: {
        if (!CheckScaleList()) return false;
        // Ready frames need no converter, so any code above 0 goes with --prebuilt, while a host
        // data file needs a table that has one.
        const bool known = c.prebuilt ? c.table > 0 : Listed(Sendable, c.table);
        if (!CheckTable(known, c.prebuilt ? std::string("a table code above 0")
                                          : ListText(Sendable) + " (any table with --prebuilt)")) {
          return false;
        }
        const bool needs_file = NeedsDataFile(c.table);
        if (!CheckPositional(1, needs_file ? 1 : 0, "a data FILE")) return false;
        if (!positional.empty()) c.file = positional[0];
        // "-" passes this test; main then stores standard input in a file under tmp/ before the
        // job starts.
        if (needs_file && !Readable(c.file)) {
          Fail("cannot read the data file \"" + c.file + "\": " + FileProblem(c.file));
          result.exit_code = kExitNoDataFile;
          return false;
        }
        return true;
      }
      case CommandKind::Recv:
        if (!seen_scale) return Fail("\"recv\" needs --scale N");
        if (!ScaleInRange(c.scale, "--scale")) return false;
        if (!CheckTable(Listed(Receivable, c.table), ListText(Receivable))) return false;
        // Being receivable is not enough here: 1204, for one, can be received but is not in the
        // round-trip list.
        if (c.as_host_file && !RoundTrips(c.table)) {
          return Fail("--as-host-file takes a table a send takes back: " + RoundTripText());
        }
        if (!CheckPositional(1, 1, "an output file OUT")) return false;
        // OUT is not tested for writing; main reports a failure to write it after the receive.
        c.file = positional[0];
        if (c.json && c.file == "-") {
          return Fail(
              "--json puts the report on standard output, so \"recv\" cannot write the "
              "table there too: give OUT a file");
        }
        return true;
      case CommandKind::Delete:
        if (!CheckScaleList()) return false;
        if (!CheckTable(Listed(Deletable, c.table), ListText(Deletable))) return false;
        if (!CheckPositional(0, 0, "")) return false;
        // The table has been accepted by now, so a bad table is reported before a bad range.
        return CheckDeleteRange();
      case CommandKind::Clock:
        if (!CheckScaleList()) return false;
        // No table is checked: the command itself stands for the clock table, and Allowed refuses
        // --table for it.
        return CheckPositional(0, 0, "");
      case CommandKind::Dialog:
        return CheckPositional(0, 0, "");
      case CommandKind::Sync:
      case CommandKind::Diff: {
        // sync may leave the list out, so it is judged only when given; diff must name exactly one
        // scale.
        if (c.kind == CommandKind::Sync && seen_scales && !CheckScaleList()) return false;
        if (c.kind == CommandKind::Diff && !seen_scale) return Fail("\"diff\" needs --scale N");
        if (c.kind == CommandKind::Diff && !ScaleInRange(c.scale, "--scale")) return false;
        std::string tables;
        // The sync tables come from a list of their own and not from a catalog test, so ListText
        // cannot build this text.
        for (int t : SyncTables()) tables += (tables.empty() ? "" : ", ") + std::to_string(t);
        if (!CheckTable(IsSyncTable(c.table), tables)) return false;
        if (!CheckPositional(1, 1, "a data FILE")) return false;
        c.file = positional[0];
        // Has to come before Readable, which lets "-" through.
        if (c.file == "-")
          return Fail("\"" + command_name + "\" reads FILE twice: give a file, not -");
        if (!Readable(c.file)) {
          Fail("cannot read the data file \"" + c.file + "\": " + FileProblem(c.file));
          result.exit_code = kExitNoDataFile;
          return false;
        }
        return true;
      }
      case CommandKind::Status:
        // Without a list: every scale the address books name.
        if (seen_scales && !CheckScaleList()) return false;
        return CheckPositional(0, 0, "");
    }
    return true;
  }

  // Starts from success and leaves the outcome in result, so ParseCommandLine can ignore the value
  // returned here. It stops at the first error, or as soon as help or the version is asked for,
  // without reading the rest.
  bool Run() {
    result.ok = true;
    for (at = 0; at < args.size(); ++at) {
      const std::string& a = args[at];
      // "send --help" is answered although the scales and FILE are missing, because Check is
      // skipped. An error further left on the line still comes first. The fresh Command drops the
      // options read so far, and an empty command name selects the tool's own help.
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
      // A lone "-" has one character and so counts as a plain word, the name of standard input.
      if (a.size() > 1 && a[0] == '-') {
        if (!Option(a)) return false;
        continue;
      }
      // Only the first plain word is compared with the command names; in "check help -t 1207" the
      // word "help" is therefore the FILE.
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
      } else if (a == "show") {
        result.command.kind = CommandKind::Show;
      } else if (a == "check") {
        result.command.kind = CommandKind::Check;
      } else if (a == "convert") {
        result.command.kind = CommandKind::Convert;
      } else if (a == "copy") {
        result.command.kind = CommandKind::Copy;
      } else if (a == "backup") {
        result.command.kind = CommandKind::Backup;
      } else if (a == "restore") {
        result.command.kind = CommandKind::Restore;
      } else if (a == "status") {
        result.command.kind = CommandKind::Status;
      } else if (a == "sync" || a == "diff") {
        result.command.kind = a == "sync" ? CommandKind::Sync : CommandKind::Diff;
      } else if (a == "help") {
        // "help COMMAND" is the same as "COMMAND --help".
        result.command = Command();
        // The topic is not tested here, and words after it are not read. HelpText answers an
        // unknown name with the tool's own help.
        if (at + 1 < args.size()) result.command.help_topic = args[at + 1];
        return true;
      } else {
        return Fail("unknown command \"" + a + "\"");
      }
    }
    // Options alone, as in "veltrax -q", end here too, with success and no further check.
    if (command_name.empty()) return true;  // no command: the tool's help
    return Check();
  }
};

// Table codes, limits and exit codes are typed into these texts by hand, whereas the error texts
// build their table lists at run time. A table added to the catalog must therefore be added to the
// help as well.
const char kToolHelp[] =
    "usage: veltrax COMMAND [OPTIONS]\n"
    "\n"
    "A host program for the Veltrax library: runs one job on networked label\n"
    "scales and shows the progress dialog's grid on the terminal.\n"
    "\n"
    "commands:\n"
    "  send    -s LIST -t T [--prebuilt] [--delete-flag N] FILE\n"
    "                    send a table (a host data file or a frame file)\n"
    "  recv    -s N -t T [--from N --to M] [--as-host-file] OUT\n"
    "                    receive a table from one scale into OUT (- for standard output)\n"
    "  delete  -s LIST -t T [--from N --to M]\n"
    "                    delete records (all when --from and --to are 0)\n"
    "  clock   -s LIST   set the scales' clocks to this computer's time\n"
    "  check   FILE -t T [--show]\n"
    "                    read a host data file as a send would; report every line\n"
    "                    that is refused or changed\n"
    "  convert FILE -t T -o FRAMES\n"
    "                    write the frame file a send of FILE would send\n"
    "  show    FRAMEFILE decode a frame file: headers, records, fields, checks\n"
    "  copy    -t T --from N --to LIST\n"
    "                    copy a table from scale N to the scales of LIST\n"
    "  backup  -s N DIR  receive every table a send can restore into DIR\n"
    "  restore DIR --to LIST\n"
    "                    send the tables of a backup to the scales of LIST\n"
    "  status  [-s LIST] connect to every scale (or the relay) and say what happened;\n"
    "                    nothing is sent\n"
    "  sync    FILE -t T [-s LIST] [--full] [--verify] [--dry-run]\n"
    "                    send each scale only the records that changed, delete those gone\n"
    "  diff    FILE -t T -s N [--verify]\n"
    "                    what a sync would send scale N; nothing is sent\n"
    "  dialog            show the empty dialog, which closes itself\n"
    "  help [COMMAND]    this text, or a command's\n"
    "\n"
    "options of every command (--opt=value works as well as --opt value, and\n"
    "-s1 or -s=1 as well as -s 1):\n"
    "  -C, --app-dir DIR  the folder of ScaleAddress.ini, config.ini, Language.ini\n"
    "                     and tmp/ (default: $VELTRAX_APP_DIR, else the current folder)\n"
    "  --hidden           run the job without the dialog; Ctrl-C then ends the program\n"
    "  --lang en|ru|zh    the dialog's language for this run (config.ini is left alone)\n"
    "  -q, --quiet        print only the result line\n"
    "  --json             print the final report as JSON on standard output\n"
    "  -v, --verbose      print every frame sent and every reply received (time, scale,\n"
    "                     decoded header, bytes in hex) on standard error\n"
    "  -h, --help         help for the tool or for the command before it\n"
    "  -V, --version      the version of veltrax and its library\n"
    "\n"
    "LIST is a comma-separated list of scale numbers 1..255, e.g. 1,2,3.\n"
    "Results go to standard output; errors and diagnostics to standard error.\n"
    "\n"
    "keys while the dialog is on screen:\n"
    "  Ctrl-C         press the button: Stop while the job runs\n"
    "\n"
    "exit codes:\n"
    "   0  every scale succeeded\n"
    "   2  an argument the tool cannot use (unknown table, a list with no scale,\n"
    "      an application folder that does not exist, ...); nothing was sent\n"
    "  11  result -1: no usable scale, or a scale did not succeed\n"
    "  12  result -2: the data format was refused\n"
    "  13  result -3: the data file is missing, or the table is not the operation's\n"
    "  14  result -4: no converter for the table, or the table can only be deleted whole\n"
    "  15  result -5: converting the data produced no frame\n"
    "  16  sync: another sync holds the application folder's lock; nothing was sent\n"
    "  99  result 99: stopped with Ctrl-C while scales were working\n"
    "   1  any other result; check: a line refused or changed; show: an invalid block\n"
    "      (show of a file with no whole block: 15, as its send)\n";

const char kSendHelp[] =
    "usage: veltrax send -s|--scales LIST -t|--table T [--prebuilt] [--delete-flag N] FILE\n"
    "\n"
    "Sends FILE (- for standard input) to every scale of LIST.\n"
    "  --table T        the table: 1207 (items), 1208, 1209, 1214, 1216, 1238 (the\n"
    "                   clock, no FILE needed) or 1999 (a binary file in 1024-byte blocks)\n"
    "  --prebuilt       FILE holds ready 1500-byte frames and is sent unchanged; any\n"
    "                   table code goes\n"
    "  --delete-flag N  send-or-delete: a non-zero N runs the job as a delete of the\n"
    "                   records sent (for 1207, N=1 marks every frame as a delete)\n"
    "Host data files are comma-separated text lines, 8-bit or UTF-16.\n";

const char kRecvHelp[] =
    "usage: veltrax recv -s|--scale N -t|--table T [--from N --to M] OUT\n"
    "\n"
    "Receives table T from scale N into the text file OUT (UTF-16, one line per\n"
    "record), which is replaced only when the receive succeeded; OUT - writes the\n"
    "lines to standard output (the terminal view then goes to standard error;\n"
    "not with --json). --from and --to limit the record numbers, both inclusive;\n"
    "0 and 0 (the default) take every record.\n"
    "--as-host-file writes the table as a host data file that a send turns back\n"
    "into the same records (1207, 1208, 1209, 1214, 1216; 1999 is its binary file).\n"
    "Tables: 1204, 1207, 1208, 1209, 1214, 1215, 1216, 1217, 1218, 1230, 1231,\n"
    "1992, 1999.\n";

// The 1000000 is typed in, while CheckDeleteRange compares with kMaxDeleteOrders, so the two have
// to be changed together.
const char kDeleteHelp[] =
    "usage: veltrax delete -s|--scales LIST -t|--table T [--from N --to M]\n"
    "\n"
    "Deletes records FromNo..ToNo of table T on every scale of LIST; 0 and 0 (the\n"
    "default) delete the whole table. A range that holds no number, or more than\n"
    "1000000, is refused before any job.\n"
    "Tables: 1204, 1207, 1208, 1209, 1214, 1215, 1818 (ranges or whole), 1216,\n"
    "1262, 1817, 1832, 1837 (whole only).\n";

const char kClockHelp[] =
    "usage: veltrax clock -s|--scales LIST\n"
    "\n"
    "Sets the clock of every scale of LIST to this computer's date and time\n"
    "(a send of table 1238).\n";

const char kCheckHelp[] =
    "usage: veltrax check FILE -t|--table T [--show] [--json]\n"
    "\n"
    "Reads the host data file FILE (- for standard input) exactly as a send of\n"
    "table T would: the table's converter, the application folder's settings,\n"
    "the system code page. Reports each line that is refused and each field\n"
    "whose value the send changes, by line and field, with the reason (too few\n"
    "fields; a number that is none, or that its field cannot hold, kept to its\n"
    "low bits or sent as 0; a text cut to its field; a byte-order mark a send\n"
    "reads as text; bytes that are not valid in the code page; characters the\n"
    "code page lacks), then the count of\n"
    "lines, records and frames. Nothing is sent.\n"
    "  --show   the records as they would be sent, field by field\n"
    "  --json   the report (and the records) as JSON\n"
    "Exit 0 when every line becomes its record unchanged, 1 otherwise.\n";

const char kConvertHelp[] =
    "usage: veltrax convert FILE -t|--table T -o|--output FRAMES [--delete-flag N] [--json]\n"
    "\n"
    "Writes the frame file that a send of FILE (- for standard input) as table T\n"
    "would send, made by the table's converter with the application folder's\n"
    "settings, into FRAMES (replaced only when the conversion gave frames).\n"
    "\"veltrax show FRAMES\" decodes it; \"veltrax send --prebuilt\" sends it.\n"
    "Nothing is sent. Exit 15 when the file gives no frame, as its send would.\n";

const char kCopyHelp[] =
    "usage: veltrax copy -t|--table T --from N --to LIST\n"
    "\n"
    "Receives table T from scale N as a host data file and sends it to every\n"
    "scale of LIST: two jobs, each with its view. Tables: 1207, 1208, 1209, 1214,\n"
    "1216, 1999.\n";

// The file names must agree with those that BackupFile in main.cpp builds, since restore looks for
// its files under the same names.
const char kBackupHelp[] =
    "usage: veltrax backup -s|--scale N DIR\n"
    "\n"
    "Receives every table that a send can restore (1207, 1208, 1209, 1214, 1216,\n"
    "1999) from scale N into DIR, as table_T.txt host data files (1999:\n"
    "table_1999.bin). DIR is made if it does not exist; its files are replaced.\n";

const char kRestoreHelp[] =
    "usage: veltrax restore DIR --to LIST\n"
    "\n"
    "Sends every table file of a backup in DIR to the scales of LIST; a table\n"
    "the backup holds empty, or not at all, is left alone.\n";

const char kShowHelp[] =
    "usage: veltrax show FRAMEFILE\n"
    "\n"
    "Decodes a frame file (a prebuilt one, or one written by \"veltrax convert\"):\n"
    "each 1500-byte block's frame header, whether it is valid as a send judges it\n"
    "(a whole block, a sound frame, a CRC that matches), and its records with\n"
    "their fields for the tables the library knows. Exit 0 when every block is\n"
    "valid, 1 otherwise, 15 when the file holds no whole block (its send ends\n"
    "with -5).\n";

const char kDialogHelp[] =
    "usage: veltrax dialog\n"
    "\n"
    "Shows the progress dialog with no job; it closes itself about 2.5 s later.\n"
    "Its settings are read from the application folder (-C, VELTRAX_APP_DIR or\n"
    "the current folder).\n";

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

// The texts for status, sync and diff come from functions declared elsewhere; sync and diff share
// one that is told which of the two was asked for. An empty or unknown name falls through to the
// tool's help, so no topic is an error.
std::string HelpText(const std::string& command) {
  if (command == "send") return kSendHelp;
  if (command == "recv") return kRecvHelp;
  if (command == "delete") return kDeleteHelp;
  if (command == "clock") return kClockHelp;
  if (command == "dialog") return kDialogHelp;
  if (command == "show") return kShowHelp;
  if (command == "check") return kCheckHelp;
  if (command == "convert") return kConvertHelp;
  if (command == "copy") return kCopyHelp;
  if (command == "backup") return kBackupHelp;
  if (command == "restore") return kRestoreHelp;
  if (command == "status") return StatusHelpText();
  if (command == "sync" || command == "diff") return SyncHelpText(command);
  return kToolHelp;
}

}  // namespace veltrax::tool
