// The values of the socket calls (env.h), and the address helpers that touch
// nothing of the system.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax::platform {

// A socket of the system; kNoSocket when there is none.
using SocketHandle = intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

struct Ipv4Address {
  uint8_t octets[4] = {0, 0, 0, 0};
};

enum class ConnectStart { Connected, Pending, Failed };

// What one send or receive call came to, sorted where the system's error
// arises so that no caller reads an error number:
// - Moved: count bytes moved (at least one);
// - WouldBlock: nothing can move now (no room to send, nothing to receive);
//   the connection is as it was;
// - Closed: the peer closed the connection (a receive of 0 bytes) or reset
//   it, or the pipe is broken: every further call fails the same way;
// - Failed: any other error.
enum class IoStatus { Moved, WouldBlock, Closed, Failed };
struct IoResult {
  IoStatus status = IoStatus::Failed;
  int count = 0;  // bytes moved, for Moved only
};

// Parses a dotted IPv4 address ("192.168.1.10"); names and partial forms fail.
bool ParseDottedIpv4(const char* text, Ipv4Address* address);

// "%d.%d.%d.%d" of an address.
std::string FormatDottedIpv4(const Ipv4Address& address);

}  // namespace veltrax::platform
