#include "transport/tcp_client.h"

#include <algorithm>

namespace veltrax {
namespace {

// Callers look at the first bytes of a buffer to tell a reply from leftovers
// of an earlier one, so those bytes are cleared before every receive.
void ClearHead(uint8_t* buffer, int capacity) {
  for (int i = 0; i < 4 && i < capacity; ++i) buffer[i] = 0;
}

}  // namespace

TcpClient::TcpClient(platform::Env& env, const MessageFraming& framing)
    : env_(env), framing_(framing), library_started_(env.StartSocketLibrary()) {}

TcpClient::~TcpClient() {
  if (library_started_) env_.StopSocketLibrary();
}

int TcpClient::OpenConfigured() {
  socket_ = env_.CreateTcpSocket();
  if (socket_ == platform::kNoSocket) return kNoSocket;
  if (!env_.SetSendTimeout(socket_, kSendTimeoutMs)) {
    Drop();
    return kNoSocket;
  }
  if (!env_.SetReceiveTimeout(socket_, kReceiveTimeoutMs)) {
    Drop();
    return kReceiveTimeoutFailed;
  }
  if (!env_.SetNonBlocking(socket_, true)) {
    Drop();
    return kNonBlockingModeFailed;
  }
  return kConnected;
}

void TcpClient::Drop() {
  env_.CloseSocket(socket_);
  socket_ = platform::kNoSocket;
}

bool TcpClient::TryConnect(const platform::Ipv4Address& address, uint16_t port,
                           uint32_t timeout_ms) {
  switch (env_.StartConnect(socket_, address, port)) {
    case platform::ConnectStart::Connected:
      return true;
    case platform::ConnectStart::Failed:
      return false;
    case platform::ConnectStart::Pending:
      break;
  }
  // A refused connect also makes the socket writable; only a socket without
  // a pending error is connected.
  return env_.WaitWritableOrStop(socket_, stop_.get(), timeout_ms) > 0 &&
         !env_.HasPendingError(socket_);
}

int TcpClient::Connect(const char* host, int port, uint32_t timeout_ms) {
  // A socket still open from an earlier connection would otherwise be lost.
  Close();
  int result = OpenConfigured();
  if (result != kConnected) return result;

  platform::Ipv4Address address;
  if (!platform::ParseDottedIpv4(host, &address)) {
    Drop();
    return kNotDottedAddress;
  }

  const uint16_t wire_port = static_cast<uint16_t>(port);
  bool connected = false;
  for (int attempt = 0; attempt < kConnectTries && !connected && !Aborted(); ++attempt) {
    if (attempt > 0 && env_.ConnectTryNeedsFreshSocket()) {
      Drop();
      result = OpenConfigured();
      if (result != kConnected) return result;
    }
    connected = TryConnect(address, wire_port, timeout_ms);
    if (!connected) env_.SleepMs(kConnectRetryPauseMs);
  }
  if (!connected) {
    Drop();
    return kNoConnection;
  }
  if (!env_.SetNonBlocking(socket_, false)) {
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

int TcpClient::WaitReadable(uint32_t timeout_ms) {
  if (socket_ == platform::kNoSocket) return -1;
  return env_.WaitReadable(socket_, timeout_ms);
}

// Waits for readability (or room to send) for the rest of the time-out:
// positive when ready, 0 when the wait passed (or Stop was raised), negative
// on an error. With a stop signal the system can wait on, that is one wait
// for the whole rest; otherwise at most one abort slice, the signal's flag
// and the abort check asked between slices.
int TcpClient::WaitSlice(uint32_t start, uint32_t timeout_ms, bool for_writing) {
  const uint32_t elapsed = Since(start);
  const uint32_t left = elapsed >= timeout_ms ? 0 : timeout_ms - elapsed;
  if (socket_ == platform::kNoSocket) return -1;
  if (stop_ && stop_->WaitHandle() >= 0) {
    return for_writing ? env_.WaitWritableOrStop(socket_, stop_.get(), left)
                       : env_.WaitReadableOrStop(socket_, stop_.get(), left);
  }
  const uint32_t slice = left < kAbortPollMs ? left : kAbortPollMs;
  return for_writing ? env_.WaitWritable(socket_, slice) : env_.WaitReadable(socket_, slice);
}

// Sends never wait in the system (its own send time-out is a second, far
// beyond a delete's 200 ms): a full buffer is waited out here, within the
// exchange's time-out.
TcpClient::Sending TcpClient::SendWhole(const uint8_t* message, int length, uint32_t start,
                                        uint32_t timeout_ms) {
  int sent = 0;
  while (sent < length) {
    const platform::IoResult result = env_.Send(socket_, message + sent, length - sent);
    if (result.status == platform::IoStatus::Moved) {
      sent += result.count;
      continue;
    }
    if (result.status != platform::IoStatus::WouldBlock) return Sending::Lost;
    if (Since(start) >= timeout_ms || Aborted())
      return sent == 0 ? Sending::Nothing : Sending::Lost;
    if (WaitSlice(start, timeout_ms, true) < 0) return Sending::Lost;
  }
  return Sending::Whole;
}

// One receive: the bytes that came (at least one), 0 when none could be
// read after all, or kConnectionLost with the socket closed.
int TcpClient::ReceiveSome(uint8_t* buffer, int capacity) {
  const platform::IoResult result = env_.Receive(socket_, buffer, capacity);
  switch (result.status) {
    case platform::IoStatus::Moved:
      return result.count;
    case platform::IoStatus::WouldBlock:
      return 0;
    case platform::IoStatus::Closed:
    case platform::IoStatus::Failed:
      break;
  }
  Close();
  return kConnectionLost;
}

// Waits one slice of the time-out for bytes: 1 when some are there, 0 when
// the slice passed (after a short pause), kConnectionLost when the wait
// failed, the socket then closed.
int TcpClient::AwaitBytes(uint32_t start, uint32_t timeout_ms) {
  const int ready = WaitSlice(start, timeout_ms);
  if (ready < 0) {
    Close();
    return kConnectionLost;
  }
  if (ready == 0) {
    // Once Stop is raised the caller ends the wait at once.
    if (!(stop_ && stop_->Raised())) env_.SleepMs(kReplyPollPauseMs);
    return 0;
  }
  return 1;
}

// Returns the size of the whole reply, kTimedOut when the time-out passed
// before it was whole, or kConnectionLost.
int TcpClient::GatherReply(uint8_t* reply, int received, int capacity, uint32_t start,
                           uint32_t timeout_ms) {
  while (received < framing_.extent(reply, received, capacity)) {
    if (Since(start) > timeout_ms || Aborted()) {
      // The rest of this reply is still on its way: keep its start, so that
      // the next wait completes it instead of taking its tail for a reply.
      if (framing_.opens_message(reply[0]))
        pending_.insert(pending_.begin(), reply, reply + received);
      return kTimedOut;
    }
    const int ready = AwaitBytes(start, timeout_ms);
    if (ready < 0) return ready;
    if (ready == 0) continue;
    const int more = ReceiveSome(reply + received, capacity - received);
    if (more < 0) return more;
    received += more;
  }
  // One receive may bring the next reply too (a late answer and the one
  // after it, back to back): keep what lies behind this reply for later, if
  // it opens as a reply does. Anything else there is the tail of a reply
  // whose header lied about its length; it answers nothing.
  const int extent = framing_.extent(reply, received, capacity);
  if (received > extent) {
    if (framing_.opens_message(reply[extent])) {
      pending_.insert(pending_.begin(), reply + extent, reply + received);
    }
    received = extent;
  }
  return received;
}

// One reply: a kept one first, else the next that arrives before the time-out.
int TcpClient::AwaitReply(uint8_t* reply, int capacity, uint32_t start, uint32_t timeout_ms) {
  int received = 0;
  int kept = 0;
  last_reply_joined_ = false;
  if (!pending_.empty()) {
    received =
        static_cast<int>(pending_.size()) < capacity ? static_cast<int>(pending_.size()) : capacity;
    std::copy(pending_.begin(), pending_.begin() + received, reply);
    pending_.erase(pending_.begin(), pending_.begin() + received);
    kept = received;
  } else {
    while (received == 0) {
      if (Since(start) > timeout_ms || Aborted()) return kTimedOut;
      const int ready = AwaitBytes(start, timeout_ms);
      if (ready < 0) return ready;
      if (ready == 0) continue;
      ClearHead(reply, capacity);
      received = ReceiveSome(reply, capacity);
      if (received < 0) return received;
    }
  }
  const int whole = GatherReply(reply, received, capacity, start, timeout_ms);
  last_reply_joined_ = kept > 0 && whole > kept;
  return whole;
}

int TcpClient::SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                              uint32_t timeout_ms) {
  const uint32_t start = env_.TickCount();
  if (socket_ == platform::kNoSocket) return kConnectionLost;
  if (Aborted()) return kTimedOut;  // nothing goes out once Stop was seen
  switch (SendWhole(message, length, start, timeout_ms)) {
    case Sending::Whole:
      break;
    case Sending::Nothing:
      return kTimedOut;
    case Sending::Lost:
      Close();
      return kConnectionLost;
  }
  if (capacity <= 0) return 0;
  return AwaitReply(reply, capacity, start, timeout_ms);
}

int TcpClient::ReceiveReply(uint8_t* reply, int capacity, uint32_t timeout_ms) {
  if (socket_ == platform::kNoSocket) return kConnectionLost;
  if (capacity <= 0) return kTimedOut;
  return AwaitReply(reply, capacity, env_.TickCount(), timeout_ms);
}

int TcpClient::DrainUntilQuiet(uint8_t* buffer, int capacity, uint32_t quiet_ms,
                               uint32_t limit_ms) {
  pending_.clear();
  if (socket_ == platform::kNoSocket) return 0;  // a lost connection sends nothing more
  const uint32_t begin = env_.TickCount();
  uint32_t start = begin;
  for (;;) {
    if (Since(start) > quiet_ms || Aborted()) return kDrainQuiet;
    if (Since(begin) > limit_ms) return kDrainNeverQuiet;
    if (capacity <= 0 || WaitSlice(start, quiet_ms) <= 0) {
      env_.SleepMs(kDrainPollPauseMs);
      continue;
    }
    ClearHead(buffer, capacity);
    const platform::IoResult result = env_.Receive(socket_, buffer, capacity);
    if (result.status == platform::IoStatus::WouldBlock) continue;
    if (result.status != platform::IoStatus::Moved) {
      Close();
      return result.status == platform::IoStatus::Closed ? 0 : kDrainFailed;
    }
    start = env_.TickCount();  // the quiet period begins again
  }
}

}  // namespace veltrax
