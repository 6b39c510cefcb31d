// Whether a loopback port is free for any other socket to take, asked as a
// plain program would: a bind without any sharing options.
#pragma once

#include <cstdint>

namespace veltrax::testing {

// True when a socket of its own could bind 127.0.0.1:port right now.
bool LoopbackPortIsFree(uint16_t port);

}  // namespace veltrax::testing
