// Parsing of fault texts.
#include "faults.h"

namespace veltrax::sim {
namespace {

// Decimal digits only, no sign, no locale.
bool ParseCount(const std::string& text, int* out) {
  // At most nine digits are taken, so the largest value is 999999999, which fits a 32-bit int and
  // cannot overflow in the loop. The empty text has to be refused here, since the loop would pass
  // it as 0.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // "250" runs through 2, 25 and 250.
    v = v * 10 + (c - '0');
  }
  *out = v;
  // The result is stored only once every character has passed, so a refused text leaves the
  // caller's number as it was.
  return true;
}

}  // namespace

// Splits the text at its first '=' and sets one field of f, leaving the others alone, so repeated
// calls on one set add up and a later value for the same name replaces the earlier one. Names
// without a value and names with one are matched in separate groups: "silent=1" and a bare "late"
// are both refused.
bool ApplyFault(const std::string& text, Faults* f) {
  const size_t eq = text.find('=');
  // Without '=' eq is npos, and substr then gives the whole text. "late=200" splits into "late"
  // and "200"; "late=" counts as having a value, an empty one, which ParseCount refuses.
  const std::string name = text.substr(0, eq);
  const bool has_value = eq != std::string::npos;
  const std::string value = has_value ? text.substr(eq + 1) : std::string();
  int n = 0;
  if (!has_value) {
    // The assignment itself yields true, so each of these lines sets its flag and reports success
    // at once.
    if (name == "silent") return f->silent = true;
    if (name == "split") return f->split = true;
    if (name == "stale") return f->stale = true;
    if (name == "stale-ever") return f->stale_ever = true;
    if (name == "repeat") return f->repeat = true;
    if (name == "stream") return f->stream = true;
    if (name == "bad-mark") return f->bad_mark = true;
    if (name == "refuse") return f->refuse = true;
    if (name == "short") return f->short_reply = true;
    if (name == "hostile") return f->hostile = true;
    return false;
  }
  // These two also take words such as "random", so they must be handled before ParseCount, which
  // lets only digits through.
  if (name == "reply-crc") return ParseReplyCrc(value, &f->reply_crc);
  if (name == "reply-fields") return ParseReplyFill(value, &f->reply_fields);
  // From here on n is never negative. The -1 that means "off" for close_after and reset_after
  // therefore cannot come from a text, while 0 is a real setting: at accept.
  if (!ParseCount(value, &n)) return false;
  if (name == "late") {
    f->late_ms = n;
    return true;
  }
  if (name == "close-after") {
    f->close_after = n;
    return true;
  }
  if (name == "reset-after") {
    f->reset_after = n;
    return true;
  }
  // A zero fails the condition and falls through to the final false, as do the out-of-range values
  // of the two names below.
  if (name == "window" && n > 0) {
    f->window_ms = n;
    return true;
  }
  if (name == "reject" && (n == 1 || n == 2)) {
    f->reject = n;
    return true;
  }
  if (name == "login" && n >= 0 && n <= 15) {
    f->login = n;
    return true;
  }
  return false;
}

// A string literal, so the caller must not free it. The indent matches the option column of
// PrintHelp, which prints this text through "%s". Nothing ties it to ApplyFault: a new fault needs
// an entry in both.
const char* FaultHelp() {
  return "                         silent         read frames but never answer\n"
         "                         late=MS        take MS milliseconds over each frame, then store "
         "and answer\n"
         "                                        it; frames left when the connection drops are "
         "lost\n"
         "                         close-after=N  close each connection after N frames (0: at "
         "once)\n"
         "                         reset-after=N  reset each connection after N frames (0: at "
         "once)\n"
         "                         window=MS      after each connection's first frame, read "
         "nothing for MS\n"
         "                                        milliseconds: the receive window closes and the "
         "peer's\n"
         "                                        sends back up\n"
         "                         split          send each reply in pieces with short pauses\n"
         "                         reject=1|2     answer write, delete and clear frames with that "
         "status\n"
         "                         stale          answer a read first with a record numbered below "
         "the request\n"
         "                                        (once per request), then with the right one\n"
         "                         stale-ever     answer every read with a record numbered below "
         "the request\n"
         "                         repeat         answer every read with the table's first record\n"
         "                         stream         after answering a read, repeat that answer "
         "without a pause\n"
         "                         bad-mark       replies open with 2 instead of 102; login "
         "replies gain a 102\n"
         "                         refuse         do not listen: connects are refused\n"
         "                         login=R        relay: answer every login with LoginResult R "
         "(e.g. 4, 5, 6)\n"
         "                         short          send only the first 14 bytes of each reply\n"
         "                         hostile        answer data frames with random bytes, headers "
         "whose\n"
         "                                        Length, RecordCount or RecordSize disagree, "
         "records\n"
         "                                        claiming more bytes than they carry, or a valid "
         "reply\n"
         "                         reply-crc=C    store C as every reply's CRC (login answers "
         "too): right,\n"
         "                                        zero, swapped (low byte first), constant "
         "(0xA55A) or random\n"
         "                         reply-fields=V fill the reply fields the library does not "
         "read (reserved\n"
         "                                        bytes, Operation's low 12 bits, the login "
         "record beside\n"
         "                                        LoginResult) with V (0 to 65535) or random\n";
}

}  // namespace veltrax::sim
