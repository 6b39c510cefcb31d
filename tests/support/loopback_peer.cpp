/*
 * Runs a listener on a thread of its own, which accepts one connection at a time and hands it to
 * the test's script as a link. The waits for input and the pauses are cut into short slices,
 * between which the shared stop flag is looked at, so the destructor can end a waiting script
 * early. Two counters tell the test's thread how far the peer has come.
 */
#ifndef _WIN32

#include "support/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace veltrax::testing {
namespace {

constexpr int kSliceMs = 20;

// Binding to port 0 lets the system pick a free port, which getsockname then reads back.
int BoundSocket(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) std::abort();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return fd;
}

// Also true when the other side has closed or the socket has an error; the recv that follows then
// returns 0 or less and ends the caller's loop.
bool Readable(int fd, int milliseconds) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, milliseconds) > 0;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Bytes PeerLink::Receive(size_t count, int timeout_ms) {
  Bytes bytes;
  const int64_t end = NowMs() + timeout_ms;
  while (bytes.size() < count && NowMs() < end && !stopping_) {
    if (!Readable(fd_, kSliceMs)) continue;
    uint8_t buffer[4096];
    // Never asks for more than is missing, so later bytes stay in the socket for the next call:
    // for a count of 5000, at most 4096 and then 904.
    const size_t wanted =
        count - bytes.size() < sizeof buffer ? count - bytes.size() : sizeof buffer;
    const ssize_t got = recv(fd_, buffer, wanted, 0);
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

Bytes PeerLink::ReceiveUntilQuiet(int quiet_ms) {
  Bytes bytes;
  // The quiet time runs from the call itself, so a client that sends nothing ends it too.
  int64_t last_arrival = NowMs();
  while (NowMs() - last_arrival < quiet_ms && !stopping_) {
    if (!Readable(fd_, kSliceMs)) continue;
    uint8_t buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
    last_arrival = NowMs();
  }
  return bytes;
}

void PeerLink::Send(const Bytes& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, a send to a closed connection would raise SIGPIPE and end the test
    // program.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void PeerLink::Pause(int milliseconds) {
  const int64_t end = NowMs() + milliseconds;
  while (NowMs() < end && !stopping_) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(milliseconds < kSliceMs ? milliseconds : kSliceMs));
  }
}

void PeerLink::Close() {
  if (fd_ >= 0) close(fd_);
  // Makes a second Close do nothing, as Run closes the link again after a script that closed it
  // itself.
  fd_ = -1;
}

void PeerLink::Reset() {
  if (fd_ < 0) return;
  // Lingering on with zero seconds makes close drop unsent data and send a reset.
  const linger abortive{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  Close();
}

LoopbackPeer::LoopbackPeer(Script script) : script_(std::move(script)) {
  listener_ = BoundSocket(&port_);
  if (listen(listener_, 8) != 0) std::abort();
  // Started last, since Run uses the listener at once.
  thread_ = std::thread([this] { Run(); });
}

LoopbackPeer::~LoopbackPeer() {
  stopping_ = true;
  // The thread still polls the listener until it is joined, so closing comes after.
  thread_.join();
  close(listener_);
}

void LoopbackPeer::Run() {
  while (!stopping_) {
    if (!Readable(listener_, kSliceMs)) continue;
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    ++accepted_;
    PeerLink link(fd, stopping_);
    script_(link);
    link.Close();
    // Counted after the close, so once WaitFinished returns true those connections are closed.
    ++finished_;
  }
}

bool LoopbackPeer::WaitFinished(int count, int timeout_ms) const {
  const int64_t end = NowMs() + timeout_ms;
  while (finished_.load() < count) {
    if (NowMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

RefusingPort::RefusingPort() { fd_ = BoundSocket(&port_); }
RefusingPort::~RefusingPort() { close(fd_); }

}  // namespace veltrax::testing

#endif  // _WIN32
