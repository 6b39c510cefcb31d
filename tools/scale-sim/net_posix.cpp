// BSD sockets for the simulator (Linux only).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net.h"

namespace veltrax::sim::net {
namespace {

bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in* out) {
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  out->sin_port = htons(port);
  return inet_pton(AF_INET, address.c_str(), &out->sin_addr) == 1;
}

// A socket bound to the address and port, or kNoSocket with the reason.
// Every socket of an endpoint shares its port this way: the listener binds
// beside the hold, and a scale switched back from "refuse" listens again at
// once, past the closed connections that still wait on the port. A socket
// listening on the port keeps any other from binding it.
int BoundSocket(const std::string& address, uint16_t port, sockaddr_in* addr, std::string* why) {
  if (!MakeAddress(address, port, addr)) {
    if (why) *why = "not an IPv4 address";
    return kNoSocket;
  }
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    if (why) *why = std::strerror(errno);
    return kNoSocket;
  }
  const int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(s, reinterpret_cast<sockaddr*>(addr), sizeof *addr) != 0) {
    if (why) *why = std::strerror(errno);
    close(s);
    return kNoSocket;
  }
  return s;
}

}  // namespace

Socket Hold(const std::string& address, uint16_t port, uint16_t* bound, std::string* why) {
  sockaddr_in addr;
  const int s = BoundSocket(address, port, &addr, why);
  if (s == kNoSocket) return kNoSocket;
  socklen_t len = sizeof addr;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (why) *why = std::strerror(errno);
    close(s);
    return kNoSocket;
  }
  if (bound) *bound = ntohs(addr.sin_port);
  return s;
}

Socket Listen(const std::string& address, uint16_t port, std::string* why) {
  sockaddr_in addr;
  const int s = BoundSocket(address, port, &addr, why);
  if (s == kNoSocket) return kNoSocket;
  if (listen(s, 64) != 0) {
    if (why) *why = std::strerror(errno);
    close(s);
    return kNoSocket;
  }
  // Accepting never blocks, even when a connection is gone again between
  // the wait and the accept.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
  return s;
}

Socket Connect(const std::string& address, uint16_t port, int timeout_ms) {
  sockaddr_in addr;
  if (!MakeAddress(address, port, &addr)) return kNoSocket;
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return kNoSocket;
  const int flags = fcntl(s, F_GETFL, 0);
  fcntl(s, F_SETFL, flags | O_NONBLOCK);
  int rc = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    if (poll(&p, 1, timeout_ms) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
        err == 0)
      rc = 0;
  }
  if (rc != 0) {
    close(s);
    return kNoSocket;
  }
  fcntl(s, F_SETFL, flags);
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return s;
}

Wait WaitReadable(Socket s, int timeout_ms) {
  pollfd p{s, POLLIN, 0};
  const int rc = poll(&p, 1, timeout_ms);
  if (rc < 0) return errno == EINTR ? Wait::Timeout : Wait::Error;
  return rc == 0 ? Wait::Timeout : Wait::Ready;
}

Waker OpenWaker() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd < 0 ? kNoWaker : fd;
}

void RaiseWaker(Waker w) {
  const uint64_t one = 1;
  if (w != kNoWaker) (void)!write(w, &one, sizeof one);
}

void DrainWaker(Waker w) {
  uint64_t count = 0;
  if (w != kNoWaker) (void)!read(w, &count, sizeof count);
}

void CloseWaker(Waker w) {
  if (w != kNoWaker) close(w);
}

Wait WaitReadableOrWoken(Socket s, Waker w, int timeout_ms) {
  pollfd p[2] = {{w, POLLIN, 0}, {s, POLLIN, 0}};
  const nfds_t count = s == kNoSocket ? 1 : 2;
  const int rc = poll(p, count, timeout_ms);
  if (rc < 0) return errno == EINTR ? Wait::Timeout : Wait::Error;
  if (rc == 0) return Wait::Timeout;
  if (p[0].revents != 0) return Wait::Woken;
  return Wait::Ready;
}

void StopListening(Socket listener) {
  if (listener != kNoSocket) shutdown(listener, SHUT_RDWR);
}

Socket Accept(Socket listener) {
  const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (s < 0) return kNoSocket;
  // Replies go out at once; the split fault relies on each piece leaving
  // as its own segment.
  const int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A peer that stops reading must not hold a session, and so Stop(), forever.
  const timeval send_limit{2, 0};
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
  return s;
}

long Receive(Socket s, uint8_t* buffer, size_t capacity) {
  for (;;) {
    const ssize_t n = recv(s, buffer, capacity, 0);
    if (n < 0 && errno == EINTR) continue;
    return long(n);
  }
}

bool SendAll(Socket s, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = send(s, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

void Close(Socket s) {
  if (s != kNoSocket) close(s);
}

void Reset(Socket s) {
  if (s == kNoSocket) return;
  const linger abortive{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  close(s);
}

}  // namespace veltrax::sim::net
