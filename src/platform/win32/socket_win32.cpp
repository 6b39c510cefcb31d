// Winsock 2. The library is started per user (each socket object and each
// host lookup) and stopped again, which Winsock counts, so many threads may
// start and stop it at once.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>

#include "platform/sliced_wait.h"
#include "platform/system/socket.h"

namespace veltrax::platform {
namespace {

SOCKET Sock(SocketHandle socket) { return static_cast<SOCKET>(socket); }

timeval TimeValue(uint32_t milliseconds) {
  timeval value{};
  value.tv_sec = static_cast<long>(milliseconds / 1000);
  value.tv_usec = static_cast<long>((milliseconds % 1000) * 1000);
  return value;
}

bool SetTimeoutOption(SocketHandle socket, int option, uint32_t milliseconds) {
  const DWORD value = milliseconds;
  return setsockopt(Sock(socket), SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                    sizeof value) == 0;
}

// A failed call's error as the caller needs it. The thread's last socket
// error is the exchange error on this system, so it keeps a real failure and
// loses a would-block, which fails no exchange.
IoResult Sorted(int error) {
  switch (error) {
    case WSAEWOULDBLOCK:
      WSASetLastError(0);
      return {IoStatus::WouldBlock, 0};
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
      WSASetLastError(error);
      return {IoStatus::Closed, 0};
    default:
      WSASetLastError(error);
      return {IoStatus::Failed, 0};
  }
}

}  // namespace

bool StartSocketLibrary() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

void StopSocketLibrary() { WSACleanup(); }

SocketHandle CreateTcpSocket() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) closesocket(Sock(socket));
}

bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_SNDTIMEO, milliseconds);
}

bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_RCVTIMEO, milliseconds);
}

bool SetNonBlocking(SocketHandle socket, bool nonBlocking) {
  u_long mode = nonBlocking ? 1 : 0;
  return ioctlsocket(Sock(socket), FIONBIO, &mode) == 0;
}

bool ConnectTryNeedsFreshSocket() { return false; }

// Winsock answers a repeated connect on the same socket with "already" or
// "in progress" codes; the wait that follows decides, so only an established
// connection is reported at once.
ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  std::memcpy(&peer.sin_addr, address.octets, 4);
  if (connect(Sock(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    return ConnectStart::Connected;
  }
  return WSAGetLastError() == WSAEISCONN ? ConnectStart::Connected : ConnectStart::Pending;
}

int WaitWritable(SocketHandle socket, uint32_t milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Sock(socket), &set);
  timeval value = TimeValue(milliseconds);
  const int result = select(0, nullptr, &set, nullptr, &value);
  return result == SOCKET_ERROR ? -1 : result;
}

int WaitReadable(SocketHandle socket, uint32_t milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Sock(socket), &set);
  timeval value = TimeValue(milliseconds);
  const int result = select(static_cast<int>(Sock(socket) + 1), &set, nullptr, nullptr, &value);
  return result == SOCKET_ERROR ? -1 : result;
}

// Windows waits look at the signal's flag between slices of 100 ms.
std::shared_ptr<StopSignal> CreateStopSignal() { return std::make_shared<StopSignal>(); }

int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return SlicedWait(stop, milliseconds, 100, [&](uint32_t ms) { return WaitWritable(socket, ms); });
}

int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return SlicedWait(stop, milliseconds, 100, [&](uint32_t ms) { return WaitReadable(socket, ms); });
}

bool HasPendingError(SocketHandle socket) {
  int error = 0;
  int size = sizeof error;
  if (getsockopt(Sock(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
    return true;
  }
  return error != 0;
}

// Winsock takes no per-call flag for a send that must not wait: the socket is
// switched to non-blocking mode for the call and back.
IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) {
  if (!SetNonBlocking(socket, true)) return Sorted(WSAGetLastError());
  const int sent = send(Sock(socket), reinterpret_cast<const char*>(bytes), count, 0);
  const int error = sent == SOCKET_ERROR ? WSAGetLastError() : 0;
  // A socket left non-blocking still serves: every receive waits for
  // readability first.
  SetNonBlocking(socket, false);
  if (sent == SOCKET_ERROR) return Sorted(error);
  return {IoStatus::Moved, sent};
}

IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) {
  const int received = recv(Sock(socket), reinterpret_cast<char*>(buffer), capacity, 0);
  if (received == SOCKET_ERROR) return Sorted(WSAGetLastError());
  if (received == 0 && capacity > 0) return {IoStatus::Closed, 0};
  return {IoStatus::Moved, received};
}

void ResetExchangeError() { WSASetLastError(0); }
int ExchangeError() { return WSAGetLastError(); }

}  // namespace veltrax::platform
