// veltrax status: whether each scale of the application folder (or of a
// list) takes a TCP connection, all scales at once. Nothing is sent to a
// scale; in WAN mode the relay gets the login and nothing more.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace veltrax::tool {

enum class StatusOutcome {
  Answered,     // the connection was taken
  Refused,      // the peer (or the network on its way) refused it
  NoAnswer,     // nothing came back within the wait
  Unusable,     // the address, port or relay host cannot be used at all
  NoAddress,    // the address books hold no IP for the scale
  LookupFailed  // WAN: the relay host name did not resolve
};

// One scale's (or the relay's) line of the report.
struct StatusRow {
  int scale = 0;        // 0 for the relay row of WAN mode
  std::string address;  // as the address book has it (the relay's host name in WAN mode)
  int port = 0;
  StatusOutcome outcome = StatusOutcome::NoAnswer;
  int milliseconds = 0;  // Answered: how long the connection took
  std::string detail;    // why, for every outcome but Answered; WAN: the login's result
  bool login_accepted = false;
};

struct StatusRequest {
  std::string app_dir;  // checked already
  std::string scales;   // empty: every scale the address books name
  bool json = false;
  unsigned wait_ms = 3000;  // the longest wait for one connection
};

struct StatusReport {
  std::vector<StatusRow> rows;
  bool wan = false;
  std::string text;   // the report as printed (JSON with request.json)
  int exit_code = 0;  // 0 when every row answered (and the relay took the login), else 1
};

// Connects to every scale at once (one thread each) and waits for all of
// them; returns within about request.wait_ms for any number of scales.
// The books, the sockets and the threads' waits are env's.
StatusReport RunStatus(platform::Env& env, const StatusRequest& request);

// The help text of the command.
const char* StatusHelpText();

// The English word of an outcome ("answered", "refused", ...).
const char* StatusOutcomeName(StatusOutcome outcome);

}  // namespace veltrax::tool
