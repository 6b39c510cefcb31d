// The few socket operations the simulator needs. The POSIX implementation in
// net_posix.cpp is the only place in the simulator that sees a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrax::sim::net {

using Socket = int;
inline constexpr Socket kNoSocket = -1;

// Binds the port without listening: port 0 lets the system choose, and the
// port actually bound goes to *bound. While the hold stays open, a Listen
// on its port may stand beside it and come and go, but the system hands the
// port to no other socket (neither a bind to port 0 nor a connect's own
// port), so a connect to it finds this endpoint or is refused. kNoSocket on
// failure, with the system's reason in *why when why is not null.
Socket Hold(const std::string& address, uint16_t port, uint16_t* bound, std::string* why = nullptr);

// Binds and listens on an IPv4 address and port (held or not). kNoSocket on
// failure, with the system's reason in *why when why is not null.
Socket Listen(const std::string& address, uint16_t port, std::string* why = nullptr);

// Connects with a time-out; kNoSocket on failure or refusal.
Socket Connect(const std::string& address, uint16_t port, int timeout_ms);

enum class Wait { Ready, Timeout, Error, Woken };
Wait WaitReadable(Socket s, int timeout_ms);

// A wake-up that threads wait on beside a socket, so that none has to wake
// on a timer to look at a flag: once raised it stays raised until drained.
using Waker = int;
inline constexpr Waker kNoWaker = -1;
Waker OpenWaker();  // kNoWaker on failure
void RaiseWaker(Waker w);
void DrainWaker(Waker w);
void CloseWaker(Waker w);

// Waits until s is readable (Ready) or w is raised (Woken), at most
// timeout_ms (-1: no limit). s may be kNoSocket to wait on w alone; a
// raised waker wins over a readable socket.
Wait WaitReadableOrWoken(Socket s, Waker w, int timeout_ms);

// Stops a listening socket at once (a connect is refused from then on) and
// wakes a thread waiting on it; the socket still needs closing.
void StopListening(Socket listener);

Socket Accept(Socket listener);  // kNoSocket on failure

// > 0 bytes read, 0 closed by the peer, < 0 error.
long Receive(Socket s, uint8_t* buffer, size_t capacity);

// Sends every byte; false when the connection failed.
bool SendAll(Socket s, const uint8_t* bytes, size_t count);

void Close(Socket s);

// Closes with a reset (RST) instead of an orderly close: the peer's next
// receive or send fails at once.
void Reset(Socket s);

}  // namespace veltrax::sim::net
