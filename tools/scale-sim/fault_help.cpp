// The faults' lines of --help.
#include <string>
#include <vector>

#include "faults.h"

namespace veltrax::sim {
namespace {

// A fault's name starts at column 25 and its text at column 40, as the
// texts of the options above them do at 25.
constexpr size_t kNameColumn = 25;
constexpr size_t kTextColumn = 40;
// The least room between a name and its text.
constexpr size_t kGap = 1;

struct HelpEntry {
  const char* name;
  std::vector<const char*> text;  // one line each, at most 60 characters
};

const HelpEntry kHelp[] = {
    {"silent", {"read frames but never answer"}},
    {"late=MS",
     {"take MS milliseconds over each frame, then store and answer",
      "it; frames left when the connection drops are lost"}},
    {"close-after=N", {"close each connection after N frames (0: at once)"}},
    {"reset-after=N", {"reset each connection after N frames (0: at once)"}},
    {"window=MS",
     {"after each connection's first frame, read nothing for MS",
      "milliseconds: the receive window closes and the peer's", "sends back up"}},
    {"split", {"send each reply in pieces with short pauses"}},
    {"reject=1|2", {"answer write, delete and clear frames with that status"}},
    {"reject-frame=N",
     {"answer only the Nth write, delete or clear frame of the", "scale's life with status 1"}},
    {"stale",
     {"answer a read first with a record numbered below the",
      "request (once per request), then with the right one"}},
    {"stale-once=N",
     {"answer frame N of the scale's life (a read that finds a",
      "record) with the record before it alone"}},
    {"stale-ever", {"answer every read with a record numbered below the request"}},
    {"repeat", {"answer every read with the table's first record"}},
    {"stream", {"after answering a read, repeat that answer without a pause"}},
    {"bad-mark", {"replies open with 2 instead of 102; login replies gain a 102"}},
    {"refuse", {"do not listen: connects are refused"}},
    {"refuse-for=MS",
     {"refuse connects for MS milliseconds from the start (or", "from the switch), then listen"}},
    {"accept-late=MS", {"accept each connection only MS milliseconds after it", "came"}},
    {"login=R", {"relay: answer every login with LoginResult R (e.g. 4, 5, 6)"}},
    {"login-extra=N", {"relay: the login answer's record grows by N zero bytes"}},
    {"login-short=K", {"relay: the first K login answers are only their first", "14 bytes"}},
    {"short", {"send only the first 14 bytes of each reply"}},
    {"short-by-one",
     {"send every reply one byte short of its Length: the last", "CRC byte is missing"}},
    {"hostile",
     {"answer data frames with random bytes, headers whose",
      "Length, RecordCount or RecordSize disagree, records",
      "claiming more bytes than they carry, or a valid reply"}},
    {"reply-crc=C",
     {"store C as every reply's CRC (login answers too): right,",
      "zero, swapped (low byte first), constant (0xA55A) or", "random"}},
    {"reply-fields=V",
     {"fill the reply fields the library does not read (reserved",
      "bytes, Operation's low 12 bits, the login record beside",
      "LoginResult) with V (0 to 65535) or random"}},
    {"lose=N",
     {"store frame N of the scale's life (from 1, across", "connections) but never answer it"}},
    {"lose-every=N", {"store every Nth frame of the scale's life but never", "answer it"}},
    {"status=S", {"acks and found records carry status S (3, 5 to 15)", "in place of 0"}},
    {"ack-header",
     {"acks to changes keep the request's RecordCount and",
      "RecordSize (and Length) but carry no records"}},
    {"twice", {"send every reply twice in one segment, login answers too"}},
    {"stray-status",
     {"follow each record reply, in the same segment, with a bare", "end-of-table reply"}},
    {"first-late=MS", {"hold the first reply of each connection back MS", "milliseconds"}},
    {"pad=N", {"every returned record grows by N zero bytes (1 to 256)"}},
    {"end-with-record",
     {"answer end of table and no record alike with status 4 and", "a record of zeros"}},
    {"slow-read=MS",
     {"read a frame a few bytes at a time, pausing MS", "milliseconds after each read"}},
};

std::string BuildHelp() {
  std::string out;
  for (const HelpEntry& entry : kHelp) {
    const std::string name = entry.name;
    std::string line = std::string(kNameColumn, ' ') + name;
    bool first = true;
    if (kNameColumn + name.size() + kGap > kTextColumn) {
      // A long name stands on a line of its own.
      out += line + "\n";
      first = false;
    }
    for (const char* text : entry.text) {
      if (!first) line.clear();
      line.resize(kTextColumn, ' ');
      out += line + text + "\n";
      first = false;
    }
  }
  return out;
}

}  // namespace

const char* FaultHelp() {
  static const std::string help = BuildHelp();
  return help.c_str();
}

}  // namespace veltrax::sim
