// The few socket operations the simulator needs. The POSIX implementation in
// net_posix.cpp is the only place in the simulator that sees a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrax::sim::net {

using Socket = int;
inline constexpr Socket kNoSocket = -1;

// Binds and listens on an IPv4 address; port 0 lets the system choose.
// The port actually bound goes to *bound. kNoSocket on failure, with the
// system's reason in *why when why is not null.
Socket Listen(const std::string& address, uint16_t port, uint16_t* bound,
              std::string* why = nullptr);

// Connects with a time-out; kNoSocket on failure or refusal.
Socket Connect(const std::string& address, uint16_t port, int timeout_ms);

enum class Wait { kReady, kTimeout, kError };
Wait WaitReadable(Socket s, int timeout_ms);

Socket Accept(Socket listener);  // kNoSocket on failure

// > 0 bytes read, 0 closed by the peer, < 0 error.
long Receive(Socket s, uint8_t* buffer, size_t capacity);

// Sends every byte; false when the connection failed.
bool SendAll(Socket s, const uint8_t* bytes, size_t count);

void Close(Socket s);

}  // namespace veltrax::sim::net
