// BSD sockets. Waits use poll, which has no limit on descriptor numbers (a
// host process may hold more than FD_SETSIZE descriptors); sends never raise
// SIGPIPE in the host when a scale has closed the connection.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/sliced_wait.h"
#include "platform/system/socket.h"

namespace veltrax::platform {
namespace {

#ifdef MSG_NOSIGNAL
// Creates, connects, waits on and moves bytes through TCP sockets. StartConnect may leave a
// connection pending; a writable wait followed by HasPendingError then tells how it ended. Waits
// give 1 for ready, 0 for not ready in time or stopped, and -1 for failure. Send and Receive pass
// a failed call's errno through Sorted, which turns it into an IoStatus and records real errors
// for ExchangeError. Polls, sends and receives interrupted by a signal are repeated.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

// Kept per thread, so exchanges on different threads do not overwrite each other's error. Success
// and would-block leave it as it was.
thread_local int t_exchange_error = 0;

int Fd(SocketHandle socket) { return static_cast<int>(socket); }

bool SetTimeoutOption(SocketHandle socket, int option, uint32_t milliseconds) {
  timeval value{};
  // 1500 ms becomes 1 s and 500000 us. Zero turns the time-out off, so the call may then block
  // without limit.
  value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  return setsockopt(Fd(socket), SOL_SOCKET, option, &value, sizeof value) == 0;
}

int Wait(SocketHandle socket, short events, uint32_t milliseconds) {
  pollfd entry{};
  entry.fd = Fd(socket);
  entry.events = events;
  int result;
  do {
    result = poll(&entry, 1, static_cast<int>(milliseconds));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;
  // poll reports a descriptor that is not open through revents with a positive result, not as a
  // failed call. Other error and hang-up events count as ready, so the next call on the socket
  // brings them out.
  if (result > 0 && (entry.revents & POLLNVAL)) return -1;
  return result;
}

// A pipe whose read end turns readable once the signal is raised; nothing
// ever reads it, so it stays readable.
class PipeStopSignal final : public StopSignal {
 public:
  PipeStopSignal() {
    if (pipe(fds_) != 0) {
      // The negative read end tells WaitOrStop that there is no pipe to poll; raising the signal
      // still works through the base class.
      fds_[0] = fds_[1] = -1;
      return;
    }
    for (int fd : fds_) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      // Non-blocking, so that Raise can never hang on the write.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PipeStopSignal() override {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  void Raise() override {
    if (Raised()) return;
    // The base class is told before the pipe turns readable, so a thread woken by the pipe already
    // finds the signal raised.
    StopSignal::Raise();
    const char byte = 1;
    if (fds_[1] >= 0) (void)!write(fds_[1], &byte, 1);
  }
  intptr_t WaitHandle() const override { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

// Waits for the socket's events or the signal's pipe, whichever first.
int WaitOrStop(SocketHandle socket, short events, const StopSignal* stop, uint32_t milliseconds) {
  if (stop == nullptr) return Wait(socket, events, milliseconds);
  // With no pipe to watch beside the socket, the wait is handed to SlicedWait, together with the
  // signal and a plain wait on the socket.
  if (stop->WaitHandle() < 0) {
    return SlicedWait(stop, milliseconds, 100,
                      [&](uint32_t ms) { return Wait(socket, events, ms); });
  }
  pollfd entries[2] = {};
  entries[0].fd = Fd(socket);
  entries[0].events = events;
  entries[1].fd = static_cast<int>(stop->WaitHandle());
  entries[1].events = POLLIN;
  int result;
  do {
    result = poll(entries, 2, static_cast<int>(milliseconds));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;
  if (entries[0].revents & POLLNVAL) return -1;
  // The socket is looked at before the pipe, so when both are ready the caller gets 1 and can
  // still use the socket.
  if (entries[0].revents != 0) return 1;
  return 0;  // the time-out, or the signal raised
}

// A failed call's errno as the caller needs it. A receive time-out on a
// blocking socket (SO_RCVTIMEO) is a would-block too: nothing came.
IoResult Sorted(int error) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ; equal ones would make a duplicate case label.
    case EWOULDBLOCK:
#endif
      return {IoStatus::WouldBlock, 0};
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
    case ENOTCONN:
    case ESHUTDOWN:
      t_exchange_error = error;
      return {IoStatus::Closed, 0};
    default:
      t_exchange_error = error;
      return {IoStatus::Failed, 0};
  }
}

}  // namespace

bool StartSocketLibrary() { return true; }
void StopSocketLibrary() {}

SocketHandle CreateTcpSocket() {
  // Close-on-exec keeps the connection from being inherited by programs the host starts.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
#if !defined(MSG_NOSIGNAL) && defined(SO_NOSIGPIPE)
  // Where sends take no flag against the signal, the socket refuses it.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  return fd;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) close(Fd(socket));
}

bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_SNDTIMEO, milliseconds);
}

bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  return SetTimeoutOption(socket, SO_RCVTIMEO, milliseconds);
}

bool SetNonBlocking(SocketHandle socket, bool non_blocking) {
  const int flags = fcntl(Fd(socket), F_GETFL, 0);
  if (flags < 0) return false;
  // Only O_NONBLOCK changes; the other status flags are written back as read.
  const int wanted = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(Fd(socket), F_SETFL, wanted) == 0;
}

// POSIX leaves a socket's state unspecified after a failed connect, so another try needs a new
// one.
bool ConnectTryNeedsFreshSocket() { return true; }

ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  std::memcpy(&peer.sin_addr, address.octets, 4);
  if (connect(Fd(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    return ConnectStart::Connected;
  }
  // A connect interrupted by a signal goes on in the background, so it is pending like one in
  // progress and must not be called again as the other calls are.
  if (errno == EINPROGRESS || errno == EINTR || errno == EALREADY) return ConnectStart::Pending;
  return ConnectStart::Failed;
}

int WaitWritable(SocketHandle socket, uint32_t milliseconds) {
  return Wait(socket, POLLOUT, milliseconds);
}

int WaitReadable(SocketHandle socket, uint32_t milliseconds) {
  return Wait(socket, POLLIN, milliseconds);
}

std::shared_ptr<StopSignal> CreateStopSignal() { return std::make_shared<PipeStopSignal>(); }

int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return WaitOrStop(socket, POLLOUT, stop, milliseconds);
}

int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop, uint32_t milliseconds) {
  return WaitOrStop(socket, POLLIN, stop, milliseconds);
}

// Reading SO_ERROR also clears it, so a second call no longer sees the same error. A socket that
// cannot be asked counts as failed.
bool HasPendingError(SocketHandle socket) {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return true;
  return error != 0;
}

IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) {
  ssize_t sent;
  do {
    // MSG_DONTWAIT makes this one call return at once even on a blocking socket. Fewer than count
    // bytes may be taken, so the caller goes on from the number returned.
    sent = send(Fd(socket), bytes, static_cast<size_t>(count), kSendFlags | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return Sorted(errno);
  return {IoStatus::Moved, static_cast<int>(sent)};
}

IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) {
  ssize_t received;
  do {
    // Without a flag, the socket's own mode and receive time-out decide how long this waits.
    received = recv(Fd(socket), buffer, static_cast<size_t>(capacity), 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return Sorted(errno);
  // Zero bytes mean the peer has closed its side, unless no room was offered, when zero is the
  // normal result. This close records no exchange error.
  if (received == 0 && capacity > 0) return {IoStatus::Closed, 0};
  return {IoStatus::Moved, static_cast<int>(received)};
}

// Successful calls do not clear the error, so it is reset before an exchange whose error is to be
// read.
void ResetExchangeError() { t_exchange_error = 0; }
int ExchangeError() { return t_exchange_error; }

}  // namespace veltrax::platform
