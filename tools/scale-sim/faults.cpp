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

constexpr int kAnyCount = 999999999;
// A padded record still fits a frame of the largest table's records.
constexpr int kMaxPad = 256;
constexpr int kMaxLoginExtra = 256;
constexpr int kMaxStatus = 15;
// Statuses that acknowledge: any but the reject statuses 1 and 2 and the
// no-record status 4.
constexpr int kFirstOkStatus = 3;
constexpr int kNoRecordStatus = 4;

struct FlagFault {
  const char* name;
  bool Faults::*field;
};

const FlagFault kFlagFaults[] = {
    {"silent", &Faults::silent},
    {"split", &Faults::split},
    {"stale", &Faults::stale},
    {"stale-ever", &Faults::stale_ever},
    {"repeat", &Faults::repeat},
    {"stream", &Faults::stream},
    {"bad-mark", &Faults::bad_mark},
    {"refuse", &Faults::refuse},
    {"short", &Faults::short_reply},
    {"hostile", &Faults::hostile},
    {"ack-header", &Faults::ack_header},
    {"twice", &Faults::twice},
    {"stray-status", &Faults::stray_status},
    {"short-by-one", &Faults::short_by_one},
    {"end-with-record", &Faults::end_with_record},
};

struct CountFault {
  const char* name;
  int Faults::*field;
  int min;
  int max;
};

const CountFault kCountFaults[] = {
    {"late", &Faults::late_ms, 0, kAnyCount},
    {"close-after", &Faults::close_after, 0, kAnyCount},
    {"reset-after", &Faults::reset_after, 0, kAnyCount},
    {"window", &Faults::window_ms, 1, kAnyCount},
    {"reject", &Faults::reject, 1, 2},
    {"login", &Faults::login, 0, kMaxStatus},
    {"lose", &Faults::lose, 1, kAnyCount},
    {"lose-every", &Faults::lose_every, 1, kAnyCount},
    {"stale-once", &Faults::stale_once, 1, kAnyCount},
    {"reject-frame", &Faults::reject_frame, 1, kAnyCount},
    {"status", &Faults::ok_status, kFirstOkStatus, kMaxStatus},
    {"first-late", &Faults::first_late_ms, 1, kAnyCount},
    {"accept-late", &Faults::accept_late_ms, 1, kAnyCount},
    {"refuse-for", &Faults::refuse_for_ms, 1, kAnyCount},
    {"pad", &Faults::pad, 1, kMaxPad},
    {"login-extra", &Faults::login_extra, 1, kMaxLoginExtra},
    {"login-short", &Faults::login_short, 1, kAnyCount},
    {"slow-read", &Faults::slow_read_ms, 1, kAnyCount},
};

}  // namespace

bool ApplyFault(const std::string& text, Faults* f) {
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  const bool has_value = eq != std::string::npos;
  const std::string value = has_value ? text.substr(eq + 1) : std::string();
  if (!has_value) {
    for (const FlagFault& flag : kFlagFaults) {
      if (name == flag.name) return f->*flag.field = true;
    }
    return false;
  }
  if (name == "reply-crc") return ParseReplyCrc(value, &f->reply_crc);
  if (name == "reply-fields") return ParseReplyFill(value, &f->reply_fields);
  int n = 0;
  if (!ParseCount(value, &n)) return false;
  if (name == "status" && n == kNoRecordStatus) return false;
  for (const CountFault& count : kCountFaults) {
    if (name != count.name) continue;
    if (n < count.min || n > count.max) return false;
    f->*count.field = n;
    return true;
  }
  return false;
}

}  // namespace veltrax::sim
