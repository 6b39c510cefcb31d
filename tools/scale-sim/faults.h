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
  int window_ms = 0;         // after a connection's first frame, read nothing for this long
                             // (or until switched off): the receive window closes and the
                             // peer's sends back up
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
  ReplyCrc reply_crc = ReplyCrc::Right;  // what every reply (login too) stores as its CRC
  ReplyFill reply_fields;                // what fills the reply fields the library does not read

  // Frames are numbered from 1 over the endpoint's life, across connections.
  int lose = 0;               // frame number N is stored but its answer never goes out
  int lose_every = 0;         // every Nth frame is stored but its answer never goes out
  int stale_once = 0;         // frame number N, a read, is answered with the record before it alone
  int reject_frame = 0;       // the Nth write, delete or clear frame is answered with status 1
  int ok_status = 0;          // acks and found records carry this status in place of 0
  bool ack_header = false;    // acks to changes keep the request's RecordCount and RecordSize
                              // (and Length) but carry no records
  bool twice = false;         // every reply goes out twice in one send
  bool stray_status = false;  // a record reply is followed by a bare end-of-table reply
  int first_late_ms = 0;      // the first reply of each connection waits this long
  int accept_late_ms = 0;     // each connection is accepted only after this long
  int refuse_for_ms = 0;      // connects are refused for this long after the start
  int pad = 0;                // returned records grow by this many zero bytes
  bool short_by_one = false;  // every reply lacks its last byte
  bool end_with_record = false;  // end of table and no record: status 4 with a zero record
  int login_extra = 0;           // relay: the login answer's record grows by this many bytes
  int login_short = 0;           // relay: the first N login answers are cut to 14 bytes
  int slow_read_ms = 0;          // read a few bytes at a time with this pause after each
};

// Switches one fault on from "NAME" or "NAME=VALUE" (the program's --fault
// texts). Returns false for an unknown name or a bad value.
bool ApplyFault(const std::string& text, Faults* faults);

// The fault names and values, one per line, for --help.
const char* FaultHelp();

}  // namespace veltrax::sim
