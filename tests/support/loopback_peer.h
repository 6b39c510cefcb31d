// Scripted TCP peers on 127.0.0.1 for the socket and connection tests: a
// listener on a port the system picks, whose thread plays a script on each
// accepted connection, and a port that refuses every connection.
#pragma once

#ifndef _WIN32

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace veltrax::testing {

using Bytes = std::vector<uint8_t>;

// One accepted connection, as the script sees it.
class PeerLink {
 public:
  PeerLink(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  // Up to count bytes: returns once count arrived, the client closed, or
  // timeout_ms passed.
  Bytes Receive(size_t count, int timeout_ms = 5000);
  // Everything that arrives until nothing came for quiet_ms.
  Bytes ReceiveUntilQuiet(int quiet_ms);
  void Send(const Bytes& bytes);
  void Pause(int milliseconds);
  void Close();
  // Closes with a reset (RST) instead of an orderly close.
  void Reset();

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
};

class LoopbackPeer {
 public:
  using Script = std::function<void(PeerLink&)>;

  // Listens on 127.0.0.1 and plays script on each connection in turn; the
  // connection is closed when the script returns.
  explicit LoopbackPeer(Script script);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }
  // Waits until count scripts have returned; false when timeout_ms passed first.
  bool WaitFinished(int count, int timeout_ms = 5000) const;

 private:
  void Run();

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> finished_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 that is bound but never listens, so every connect to it
// is refused, for as long as the object lives.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace veltrax::testing

#endif  // _WIN32
