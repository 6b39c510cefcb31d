// Misbehaviours a simulated scale or relay can be switched to, one set per
// listening port, changeable while it runs.
#pragma once

#include <string>

#include "reply_fields.h"

namespace veltrax::sim {

struct Faults {
  bool silent = false;       // read frames, never answer
  int late_ms = 0;           // take this many milliseconds over each frame, then store and answer;
                             // frames still unhandled when the peer has gone are lost
  int close_after = -1;      // close a connection after this many frames (0: at accept)
  int reset_after = -1;      // reset a connection after this many frames (0: at accept)
  int window_ms = 0;         // after a connection's first frame, read nothing for this long:
                             // the receive window closes and the peer's sends back up
  bool split = false;        // send each reply in pieces with short pauses
  int reject = 0;            // 1 or 2: answer write, delete and clear frames with this status
  bool stale = false;        // answer a read first with a record numbered below the request
  bool stale_ever = false;   // answer every read with a record numbered below the request
  bool repeat = false;       // answer every read with the table's first record
  bool stream = false;       // after answering a read, send that answer again and again
  bool bad_mark = false;     // replies open with 2 instead of 102 (login replies gain a 102)
  bool refuse = false;       // stop listening, so connects are refused
  int login = 0;             // relay: answer every login with this LoginResult
  bool short_reply = false;  // send only the first 14 bytes of each reply
  bool hostile = false;      // data replies: random bytes, lying headers, or valid at random
  ReplyCrc reply_crc = ReplyCrc::kRight;  // what every reply (login too) stores as its CRC
  ReplyFill reply_fields;                 // what fills the reply fields the library does not read
};

// Switches one fault on from "NAME" or "NAME=VALUE" (the program's --fault
// texts). Returns false for an unknown name or a bad value.
bool ApplyFault(const std::string& text, Faults* faults);

// The fault names and values, one per line, for --help.
const char* FaultHelp();

}  // namespace veltrax::sim
