// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// A thin IPv4 TCP client socket layer: the calls TcpClient and the
// connection steps need, with every system error turned into a plain result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/socket_types.h"
#include "platform/stop_signal.h"

namespace veltrax::platform {

// Starts the system's socket library for one user (Winsock 2.0 on Windows;
// nothing elsewhere). Each successful start is paired with one
// StopSocketLibrary. Safe on many threads at once.
bool StartSocketLibrary();
void StopSocketLibrary();

// A new IPv4 TCP stream socket in blocking mode, or kNoSocket.
SocketHandle CreateTcpSocket();
void CloseSocket(SocketHandle socket);

bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds);
bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds);
bool SetNonBlocking(SocketHandle socket, bool non_blocking);

// Whether a connect try must use a fresh socket: BSD sockets refuse a second
// connect on a socket whose first attempt failed; Winsock takes it on the same
// socket.
bool ConnectTryNeedsFreshSocket();

// Starts a connect on a non-blocking socket. Failed means the system already
// knows it cannot succeed (e.g. refused at once).
ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port);

// Waits for the socket to become writable (connect finished) or readable
// (data or a close by the peer): positive when it did, 0 when the time-out
// passed, negative on an error.
int WaitWritable(SocketHandle socket, uint32_t milliseconds);
int WaitReadable(SocketHandle socket, uint32_t milliseconds);

// A stop signal the two waits below select on beside the socket (POSIX: a
// pipe that turns readable once raised; Windows: an event that is set once
// raised, waited on together with the socket's network events), and those
// waits: as WaitWritable and WaitReadable, also ending with 0 as soon as
// stop (when not null) is raised, and waking for nothing else. A signal
// without a wait handle (another side's) has its flag looked at every
// 100 ms. On Windows the socket keeps the mode SetNonBlocking last gave it.
std::shared_ptr<StopSignal> CreateStopSignal();
int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds);
int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds);

// Whether the socket holds a pending error, e.g. the refusal of a connect
// whose wait reported the socket writable.
bool HasPendingError(SocketHandle socket);

// One send call that never waits, whatever the socket's mode: it moves what
// the system takes at once, and never raises a signal when the peer has gone.
// One receive call (blocking in a blocking socket; callers wait for
// readability first). A Closed or Failed call is kept as this thread's
// exchange error; a WouldBlock is not an error of the exchange.
IoResult Send(SocketHandle socket, const uint8_t* bytes, int count);
IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity);

// The error of this thread's sends and receives since the last reset (0 for
// none). On Windows this is the thread's last socket error, as the system
// keeps it (a would-block is cleared from it); elsewhere only a Closed or
// Failed Send or Receive sets it.
void ResetExchangeError();
int ExchangeError();

// Looks an IPv4 host name up; safe on many threads at once. Returns false when
// the lookup failed; found tells whether it listed any address, first holds
// the first one.
bool LookupIpv4Host(const char* name, bool* found, Ipv4Address* first);

}  // namespace veltrax::platform
