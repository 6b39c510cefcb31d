#include "transport/tcp_client.h"

#include <algorithm>

#include "platform/sleep.h"
#include "platform/ticks.h"
#include "transport/reply_extent.h"

namespace veltrax {
namespace {

// Tick differences are taken as unsigned 32-bit numbers, so a counter that
// wraps during an exchange does not end it early or late.
uint32_t Since(uint32_t start) { return static_cast<uint32_t>(platform::TickCount() - start); }

// Callers look at the first bytes of a buffer to tell a reply from leftovers
// of an earlier one, so those bytes are cleared before every receive.
void ClearHead(uint8_t* buffer, int capacity) {
  for (int i = 0; i < 4 && i < capacity; ++i) buffer[i] = 0;
}

}  // namespace

TcpClient::TcpClient() : libraryStarted_(platform::StartSocketLibrary()) {}

TcpClient::~TcpClient() {
  if (libraryStarted_) platform::StopSocketLibrary();
}

int TcpClient::OpenConfigured() {
  socket_ = platform::CreateTcpSocket();
  if (socket_ == platform::kNoSocket) return kNoSocket;
  if (!platform::SetSendTimeout(socket_, kSendTimeoutMs)) {
    Drop();
    return kNoSocket;
  }
  if (!platform::SetReceiveTimeout(socket_, kReceiveTimeoutMs)) {
    Drop();
    return kReceiveTimeoutFailed;
  }
  if (!platform::SetNonBlocking(socket_, true)) {
    Drop();
    return kNonBlockingModeFailed;
  }
  return kConnected;
}

void TcpClient::Drop() {
  platform::CloseSocket(socket_);
  socket_ = platform::kNoSocket;
}

bool TcpClient::TryConnect(const platform::Ipv4Address& address, uint16_t port,
                           uint32_t timeoutMs) {
  switch (platform::StartConnect(socket_, address, port)) {
    case platform::ConnectStart::Connected:
      return true;
    case platform::ConnectStart::Failed:
      return false;
    case platform::ConnectStart::Pending:
      break;
  }
  // A refused connect also makes the socket writable; only a socket without
  // a pending error is connected.
  return platform::WaitWritable(socket_, timeoutMs) > 0 && !platform::HasPendingError(socket_);
}

int TcpClient::Connect(const char* host, int port, uint32_t timeoutMs) {
  // A socket still open from an earlier connection would otherwise be lost.
  Close();
  int result = OpenConfigured();
  if (result != kConnected) return result;

  platform::Ipv4Address address;
  if (!platform::ParseDottedIpv4(host, &address)) {
    Drop();
    return kNotDottedAddress;
  }

  const uint16_t wirePort = static_cast<uint16_t>(port);
  bool connected = false;
  for (int attempt = 0; attempt < kConnectTries && !connected && !Aborted(); ++attempt) {
    if (attempt > 0 && platform::ConnectTryNeedsFreshSocket()) {
      Drop();
      result = OpenConfigured();
      if (result != kConnected) return result;
    }
    connected = TryConnect(address, wirePort, timeoutMs);
    if (!connected) platform::SleepMs(kConnectRetryPauseMs);
  }
  if (!connected) {
    Drop();
    return kNoConnection;
  }
  if (!platform::SetNonBlocking(socket_, false)) {
    Drop();
    return kBlockingModeFailed;
  }
  return kConnected;
}

void TcpClient::Close() {
  if (socket_ != platform::kNoSocket) Drop();
  // What the old connection still had on its way belongs to no later message.
  pending_.clear();
}

int TcpClient::WaitReadable(uint32_t timeoutMs) {
  if (socket_ == platform::kNoSocket) return -1;
  return platform::WaitReadable(socket_, timeoutMs);
}

// Waits for readability for the rest of the time-out, at most one abort
// slice: positive when readable, 0 when the slice passed, negative on an error.
int TcpClient::WaitSlice(uint32_t start, uint32_t timeoutMs) {
  const uint32_t elapsed = Since(start);
  const uint32_t left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
  return WaitReadable(left < kAbortPollMs ? left : kAbortPollMs);
}

// Returns the size of the whole reply, -1 when the time-out passed before it
// was whole, 0 when the peer closed or the receive failed in the middle.
int TcpClient::GatherReply(uint8_t* reply, int received, int capacity, uint32_t start,
                           uint32_t timeoutMs) {
  while (received < ReplyExtent(reply, received, capacity)) {
    if (Since(start) > timeoutMs || Aborted()) {
      // The rest of this reply is still on its way: keep its start, so that
      // the next wait completes it instead of taking its tail for a reply.
      if (OpensLikeAReply(reply[0])) pending_.insert(pending_.begin(), reply, reply + received);
      return -1;
    }
    if (WaitSlice(start, timeoutMs) <= 0) {
      platform::SleepMs(kReplyPollPauseMs);
      continue;
    }
    const int more = platform::Receive(socket_, reply + received, capacity - received);
    if (more <= 0) return 0;
    received += more;
  }
  // One receive may bring the next reply too (a late answer and the one
  // after it, back to back): keep what lies behind this reply for later, if
  // it opens as a reply does. Anything else there is the tail of a reply
  // whose header lied about its length; it answers nothing.
  const int extent = ReplyExtent(reply, received, capacity);
  if (received > extent) {
    if (OpensLikeAReply(reply[extent])) {
      pending_.insert(pending_.begin(), reply + extent, reply + received);
    }
    received = extent;
  }
  return received;
}

// One reply: a kept one first, else the next that arrives before the time-out.
int TcpClient::AwaitReply(uint8_t* reply, int capacity, uint32_t start, uint32_t timeoutMs) {
  int received = 0;
  int kept = 0;
  lastReplyJoined_ = false;
  if (!pending_.empty()) {
    received =
        static_cast<int>(pending_.size()) < capacity ? static_cast<int>(pending_.size()) : capacity;
    std::copy(pending_.begin(), pending_.begin() + received, reply);
    pending_.erase(pending_.begin(), pending_.begin() + received);
    kept = received;
  } else {
    for (;;) {
      if (Since(start) > timeoutMs || Aborted()) return -1;
      if (WaitSlice(start, timeoutMs) > 0) break;
      platform::SleepMs(kReplyPollPauseMs);
    }
    ClearHead(reply, capacity);
    received = platform::Receive(socket_, reply, capacity);
    if (received <= 0) return 0;
  }
  const int whole = GatherReply(reply, received, capacity, start, timeoutMs);
  lastReplyJoined_ = kept > 0 && whole > kept;
  return whole;
}

int TcpClient::SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                              uint32_t timeoutMs) {
  const uint32_t start = platform::TickCount();
  while (Since(start) <= timeoutMs && !Aborted()) {
    if (platform::Send(socket_, message, length) != length) {
      platform::SleepMs(kPartialSendPauseMs);
      continue;
    }
    if (capacity <= 0) return 0;
    const int whole = AwaitReply(reply, capacity, start, timeoutMs);
    if (whole != 0) return whole;  // else closed or failed: send again
  }
  return -1;
}

int TcpClient::ReceiveReply(uint8_t* reply, int capacity, uint32_t timeoutMs) {
  if (socket_ == platform::kNoSocket || capacity <= 0) return -1;
  return AwaitReply(reply, capacity, platform::TickCount(), timeoutMs);
}

int TcpClient::DrainUntilQuiet(uint8_t* buffer, int capacity, uint32_t quietMs, uint32_t limitMs) {
  pending_.clear();
  const uint32_t begin = platform::TickCount();
  uint32_t start = begin;
  for (;;) {
    if (Since(start) > quietMs || Aborted()) return kDrainQuiet;
    if (Since(begin) > limitMs) return kDrainNeverQuiet;
    if (capacity <= 0 || WaitSlice(start, quietMs) <= 0) {
      platform::SleepMs(kDrainPollPauseMs);
      continue;
    }
    ClearHead(buffer, capacity);
    const int received = platform::Receive(socket_, buffer, capacity);
    if (received == 0) return 0;
    if (received < 0) return kDrainFailed;
    start = platform::TickCount();  // the quiet period begins again
  }
}

}  // namespace veltrax
