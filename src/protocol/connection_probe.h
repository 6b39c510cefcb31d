// Connections made only to learn whether a scale or the relay server can be
// reached, outside any job: for a host that checks its address book before
// it sends. A scale is sent nothing; the relay gets one login.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace veltrax {

enum class ConnectOutcome {
  Answered,  // the connection was taken
  Refused,   // the peer, or the network on its way, refused it
  NoAnswer,  // nothing came back within the wait
  Unusable,  // no socket could be made, or the address is no dotted IPv4 address
};

struct ConnectProbe {
  ConnectOutcome outcome = ConnectOutcome::NoAnswer;
  uint32_t milliseconds = 0;  // how long the connect took, whatever came of it
};

// One non-blocking connect to a dotted IPv4 address, closed again as soon
// as it is made; waits at most wait_ms. Any thread.
ConnectProbe ProbeConnect(platform::Env& env, const std::string& address, int port,
                          uint32_t wait_ms);

// The relay server's host name as a job resolves it: the dotted text of its
// first IPv4 address, or empty when the lookup fails or finds none.
std::string ResolveRelayHost(platform::Env& env, const std::string& host_name);

enum class RelayLoginProbe {
  NotConnected,   // the connection for the login could not be made
  Accepted,       // the relay took the login
  NotRegistered,  // the relay knows no such scale
  WrongPassword,  // the relay refused the password
  NoAnswer,       // the relay did not answer the login
  Undecided,      // what the relay answered decided nothing
};

// Connects to the relay at a dotted address within wait_ms and logs the
// scale in once, as a job's first step would, then closes. The password is
// sent to the relay and goes nowhere else.
RelayLoginProbe ProbeRelayLogin(platform::Env& env, const std::string& address, int port,
                                uint32_t scale_id, const std::string& password, uint32_t wait_ms);

}  // namespace veltrax
