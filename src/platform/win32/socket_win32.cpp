// Winsock 2. The library is started per user (each socket object and each
// host lookup) and stopped again, which Winsock counts, so many threads may
// start and stop it at once. A job's Stop is an event that a socket's wait
// selects on beside the socket's own network events, so Stop ends the wait
// at once and nothing wakes it in between.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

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

// The sockets last put into non-blocking mode. Winsock cannot be asked for a
// socket's mode, and a wait on network events leaves the socket
// non-blocking, so the wait puts back the mode kept here.
class SocketModes {
 public:
  bool Set(SocketHandle socket, bool non_blocking) {
    u_long mode = non_blocking ? 1 : 0;
    if (ioctlsocket(Sock(socket), FIONBIO, &mode) != 0) return false;
    std::lock_guard<std::mutex> lock(lock_);
    if (non_blocking) {
      non_blocking_.insert(socket);
    } else {
      non_blocking_.erase(socket);
    }
    return true;
  }
  bool NonBlocking(SocketHandle socket) {
    std::lock_guard<std::mutex> lock(lock_);
    return non_blocking_.count(socket) != 0;
  }
  void Forget(SocketHandle socket) {
    std::lock_guard<std::mutex> lock(lock_);
    non_blocking_.erase(socket);
  }

 private:
  std::mutex lock_;
  std::unordered_set<SocketHandle> non_blocking_;
};

SocketModes& Modes() {
  static SocketModes* modes = new SocketModes;  // never destroyed: workers may outlive statics
  return *modes;
}

// A manual-reset event, set once the signal is raised and never reset.
class EventStopSignal final : public StopSignal {
 public:
  EventStopSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~EventStopSignal() override {
    if (event_ != nullptr) CloseHandle(event_);
  }
  void Raise() override {
    // The flag first: a wait the event ends finds it raised.
    StopSignal::Raise();
    if (event_ != nullptr) SetEvent(event_);
  }
  intptr_t WaitHandle() const override {
    return event_ == nullptr ? -1 : reinterpret_cast<intptr_t>(event_);
  }

 private:
  HANDLE event_;
};

// Whether the socket is ready now (select without waiting): positive, 0,
// or negative on an error.
int ReadyNow(SocketHandle socket, bool for_writing) {
  return for_writing ? WaitWritable(socket, 0) : WaitReadable(socket, 0);
}

// Waits on the socket's network events and the signal's event together,
// for at most milliseconds. A network event only says that something
// happened; the socket is asked whether it is ready before each wait and
// after each event, so readiness that came before the events were selected
// is seen too, and an event that leaves it unready waits on.
int WaitSelected(SocketHandle socket, bool for_writing, WSAEVENT network, HANDLE stop_event,
                 const StopSignal& stop, uint32_t milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    const int ready = ReadyNow(socket, for_writing);
    if (ready != 0) return ready;
    if (stop.Raised()) return 0;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return 0;
    // Never WSA_INFINITE: every wait has its deadline.
    const ULONGLONG rest = deadline - now;
    const DWORD span = rest < WSA_INFINITE ? static_cast<DWORD>(rest) : WSA_INFINITE - 1;
    const WSAEVENT events[2] = {network, stop_event};
    const DWORD woke = WSAWaitForMultipleEvents(2, events, FALSE, span, FALSE);
    if (woke == WSA_WAIT_EVENT_0) {
      WSANETWORKEVENTS happened;
      // Resets the event and the record of what happened.
      if (WSAEnumNetworkEvents(Sock(socket), network, &happened) != 0) return -1;
    } else if (woke == WSA_WAIT_EVENT_0 + 1) {
      return 0;
    } else if (woke != WSA_WAIT_TIMEOUT) {
      return -1;
    }
  }
}

int WaitOrStop(SocketHandle socket, bool for_writing, const StopSignal* stop,
               uint32_t milliseconds) {
  if (stop == nullptr) {
    return for_writing ? WaitWritable(socket, milliseconds) : WaitReadable(socket, milliseconds);
  }
  if (stop->WaitHandle() < 0) {
    // A signal made by another side: only its flag can be looked at.
    return SlicedWait(stop, milliseconds, 100, [&](uint32_t ms) {
      return for_writing ? WaitWritable(socket, ms) : WaitReadable(socket, ms);
    });
  }
  const WSAEVENT network = WSACreateEvent();
  if (network == WSA_INVALID_EVENT) return -1;
  // A refused connect is FD_CONNECT; a closing peer makes the socket
  // readable (its receive returns the close).
  const long wanted = for_writing ? FD_WRITE | FD_CONNECT | FD_CLOSE : FD_READ | FD_CLOSE;
  int result = -1;
  if (WSAEventSelect(Sock(socket), network, wanted) == 0) {
    result = WaitSelected(socket, for_writing, network,
                          reinterpret_cast<HANDLE>(stop->WaitHandle()), *stop, milliseconds);
    // Selecting events made the socket non-blocking; only with none
    // selected may its mode be set back.
    if (WSAEventSelect(Sock(socket), nullptr, 0) != 0) result = -1;
    if (!Modes().NonBlocking(socket)) {
      u_long mode = 0;
      if (ioctlsocket(Sock(socket), FIONBIO, &mode) != 0) result = -1;
    }
  }
  WSACloseEvent(network);
  return result;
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
  if (socket == kNoSocket) return;
  Modes().Forget(socket);
  closesocket(Sock(socket));
}

bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_SNDTIMEO, milliseconds);
}

bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_RCVTIMEO, milliseconds);
}

bool SetNonBlocking(SocketHandle socket, bool non_blocking) {
  return Modes().Set(socket, non_blocking);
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

std::shared_ptr<StopSignal> CreateStopSignal() { return std::make_shared<EventStopSignal>(); }

int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return WaitOrStop(socket, true, stop, milliseconds);
}

int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return WaitOrStop(socket, false, stop, milliseconds);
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
  u_long mode = 1;
  if (ioctlsocket(Sock(socket), FIONBIO, &mode) != 0) return Sorted(WSAGetLastError());
  const int sent = send(Sock(socket), reinterpret_cast<const char*>(bytes), count, 0);
  const int error = sent == SOCKET_ERROR ? WSAGetLastError() : 0;
  // The socket's own mode back. One left non-blocking still serves: every
  // receive waits for readability first.
  mode = Modes().NonBlocking(socket) ? 1 : 0;
  ioctlsocket(Sock(socket), FIONBIO, &mode);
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
