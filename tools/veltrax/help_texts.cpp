// The help texts of `veltrax`: the tool's and each command's. The lists of
// tables in them come from the table catalog.
#include <string>

#include "records/delete_request_list.h"
#include "veltrax/options.h"
#include "veltrax/scale_status.h"
#include "veltrax/sync_command.h"
#include "veltrax/table_lists.h"

namespace veltrax::tool {
namespace {

// The table the help calls by its name: items, whose converter alone reads
// the delete flag's N=1.
constexpr int kItemTable = 1207;

// A line that holds a list is cut once, at the last blank that keeps it
// within this many columns; the rest of it goes on the next line.
constexpr size_t kListColumns = 78;

std::string ListLine(const std::string& line, const std::string& indent) {
  const size_t cut =
      line.size() <= kListColumns ? std::string::npos : line.rfind(' ', kListColumns);
  if (cut == std::string::npos) return line + "\n";
  return line.substr(0, cut) + "\n" + indent + line.substr(cut + 1) + "\n";
}

// "1207 (items), 1208, ... or 1999 (a binary file in 1024-byte blocks)".
std::string SentTables() {
  std::string text;
  const std::vector<int> tables = TablesOf(TableUse::Send);
  for (size_t i = 0; i < tables.size(); ++i) {
    if (i > 0) text += i + 1 == tables.size() ? " or " : ", ";
    text += std::to_string(tables[i]);
    if (tables[i] == kItemTable) text += " (items)";
    if (!NeedsDataFile(tables[i])) text += " (the clock, no FILE needed)";
    if (Takes(TableUse::BinaryFile, tables[i])) text += " (a binary file in 1024-byte blocks)";
  }
  return text;
}

std::string SendHelp() {
  return "usage: veltrax send -s|--scales LIST -t|--table T [--prebuilt] [--delete-flag N] FILE\n"
         "\n"
         "Sends FILE (- for standard input) to every scale of LIST.\n" +
         ListLine("  --table T        the table: " + SentTables(), std::string(19, ' ')) +
         "  --prebuilt       FILE holds ready 1500-byte frames and is sent unchanged; any\n"
         "                   table code goes\n"
         "  --delete-flag N  send-or-delete: a non-zero N runs the job as a delete of the\n"
         "                   records sent (for " +
         std::to_string(kItemTable) +
         ", N=1 marks every frame as a delete)\n"
         "Host data files are comma-separated text lines, 8-bit or UTF-16.\n";
}

std::string RecvHelp() {
  return "usage: veltrax recv -s|--scale N -t|--table T [--from N --to M] OUT\n"
         "\n"
         "Receives table T from scale N into the text file OUT (UTF-16, one line per\n"
         "record), which is replaced only when the receive succeeded; OUT - writes the\n"
         "lines to standard output (the terminal view then goes to standard error;\n"
         "not with --json). --from and --to limit the record numbers, both inclusive;\n"
         "0 and 0 (the default) take every record.\n"
         "--as-host-file writes the table as a host data file that a send turns back\n" +
         ListLine("into the same records (" + ListOf(TableUse::HostForm) + "; " +
                      ListOf(TableUse::BinaryFile) + " is its binary file).",
                  "") +
         ListLine("Tables: " + ListOf(TableUse::Receive) + ".", "");
}

std::string DeleteHelp() {
  return "usage: veltrax delete -s|--scales LIST -t|--table T [--from N --to M]\n"
         "\n"
         "Deletes records FromNo..ToNo of table T on every scale of LIST; 0 and 0 (the\n"
         "default) delete the whole table. A range that holds no number, or more than\n" +
         std::to_string(records::kMaxDeleteOrders) + ", is refused before any job.\n" +
         ListLine("Tables: " + ListOf(TableUse::DeleteRange) + " (ranges or whole), " +
                      ListOf(TableUse::DeleteWhole) + " (whole only).",
                  "");
}

std::string CopyHelp() {
  return "usage: veltrax copy -t|--table T --from N --to LIST\n"
         "\n"
         "Receives table T from scale N as a host data file and sends it to every\n" +
         ListLine("scale of LIST: two jobs, each with its view. Tables: " +
                      ListOf(TableUse::RoundTrip) + ".",
                  "");
}

std::string BackupHelp() {
  const std::string binary = ListOf(TableUse::BinaryFile);
  return "usage: veltrax backup -s|--scale N DIR\n"
         "\n" +
         ListLine("Receives every table that a send can restore (" + ListOf(TableUse::RoundTrip) +
                      ") from scale N into DIR, as table_T.txt host data files (" + binary + ":",
                  "") +
         "table_" + binary + ".bin). DIR is made if it does not exist; its files are replaced.\n";
}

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

std::string HelpText(const std::string& command) {
  if (command == "send") return SendHelp();
  if (command == "recv") return RecvHelp();
  if (command == "delete") return DeleteHelp();
  if (command == "clock") return kClockHelp;
  if (command == "dialog") return kDialogHelp;
  if (command == "show") return kShowHelp;
  if (command == "check") return kCheckHelp;
  if (command == "convert") return kConvertHelp;
  if (command == "copy") return CopyHelp();
  if (command == "backup") return BackupHelp();
  if (command == "restore") return kRestoreHelp;
  if (command == "status") return StatusHelpText();
  if (command == "sync" || command == "diff") return SyncHelpText(command);
  return kToolHelp;
}

}  // namespace veltrax::tool
