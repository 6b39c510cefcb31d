#include "transport/tcp_client.h"

#include <algorithm>

namespace veltrax {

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
  current_ = Current::None;
  held_ = 0;
  owed_.clear();
  tail_left_ = 0;
  same_message_ = false;
  rests_never_come_ = false;
  slowest_ms_ = 0;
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
    // A message begun has as long to go whole as a blocking send has (the
    // socket's send time-out), even past a short reply time-out: breaking
    // it off costs the connection.
    const uint32_t limit_ms = sent == 0 ? timeout_ms : std::max(timeout_ms, kSendTimeoutMs);
    if (Since(start) >= limit_ms || Aborted()) return sent == 0 ? Sending::Nothing : Sending::Lost;
    if (WaitSlice(start, limit_ms, true) < 0) return Sending::Lost;
  }
  return Sending::Whole;
}

int TcpClient::ReadMore(uint32_t start, uint32_t timeout_ms, Arrival arrival) {
  const int ready = WaitSlice(start, timeout_ms);
  if (ready < 0) {
    peer_closed_ = false;
    Close();
    return kConnectionLost;
  }
  if (ready == 0) {
    // Once Stop is raised the caller ends the wait at once.
    if (!(stop_ && stop_->Raised())) env_.SleepMs(kReplyPollPauseMs);
    return 0;
  }
  return ReceiveOnce(arrival);
}

int TcpClient::ReceiveOnce(Arrival arrival) {
  const size_t begin = held_;
  const platform::IoResult result =
      env_.Receive(socket_, intake_.data() + begin, static_cast<int>(intake_.size() - begin));
  switch (result.status) {
    case platform::IoStatus::Moved:
      Take(begin, begin + static_cast<size_t>(result.count), arrival);
      return result.count;
    case platform::IoStatus::WouldBlock:
      return 0;
    case platform::IoStatus::Closed:
      peer_closed_ = true;
      break;
    case platform::IoStatus::Failed:
      peer_closed_ = false;
      break;
  }
  Close();
  return kConnectionLost;
}

// What one receive brought, in intake_[begin, end). A reply counts only
// where it opens a receive: bytes behind a reply (or behind the rest of
// one) in the same receive are dropped, as they would be with one receive
// per reply, and neither answer nor pay anything. So a second copy of a
// reply, or a stray status behind a record, is never counted.
void TcpClient::Take(size_t begin, size_t end, Arrival arrival) {
  if (begin == end) return;
  const uint8_t first = intake_[begin];
  if (current_ == Current::None && tail_left_ > 0 && !framing_.opens_message(first)) {
    // The rest of a reply handed on cut short. While a message waits, it
    // is no answer to it, and is handed on as such, as one receive would
    // hand it: the message then goes again at once rather than wait out
    // its time-out for an answer that may have been lost.
    const size_t skipped = std::min(static_cast<size_t>(tail_left_), end - begin);
    tail_left_ -= static_cast<int>(skipped);
    if (arrival == Arrival::Answering) {
      std::copy(intake_.begin() + static_cast<std::ptrdiff_t>(begin),
                intake_.begin() + static_cast<std::ptrdiff_t>(end), intake_.begin());
      held_ = end - begin;
      current_ = Current::Noise;
      return;
    }
    held_ = 0;
    return;
  }
  if (current_ == Current::Earlier && arrival == Arrival::Answering &&
      framing_.opens_message(first)) {
    // A reply that opens the first receive after the message went out: the
    // earlier one still in pieces has paid already, and is given up.
    current_ = Current::None;
  }
  if ((current_ == Current::Answer || current_ == Current::Earlier) && StandsAlone(begin, end)) {
    // A reply of its own, not the rest of the one being gathered, which
    // stays cut short: it answered (or paid) as it stood, and is given up,
    // so that the two are never read as one.
    if (current_ == Current::Answer) Pay();
    current_ = Current::None;
  }
  if (current_ == Current::None) {
    tail_left_ = 0;
    std::copy(intake_.begin() + static_cast<std::ptrdiff_t>(begin),
              intake_.begin() + static_cast<std::ptrdiff_t>(end), intake_.begin());
    held_ = end - begin;
    if (!framing_.opens_message(first)) {
      // Noise, or the tail of a reply whose header lied about its length.
      current_ = arrival == Arrival::Answering ? Current::Noise : Current::None;
      if (current_ == Current::None) held_ = 0;
      return;
    }
    if (arrival == Arrival::Answering) {
      current_ = Current::Answer;
    } else {
      current_ = Current::Earlier;
      Pay();
    }
  } else {
    held_ = end;
  }
  if (current_ == Current::Noise) return;
  const int extent = framing_.extent(intake_.data(), static_cast<int>(held_), capacity_);
  if (static_cast<int>(held_) >= extent) {
    ShowWholeBehind(static_cast<size_t>(extent));
    held_ = static_cast<size_t>(extent);  // what lies behind it is dropped
    if (current_ == Current::Earlier) {
      if (seen_) seen_(intake_.data(), held_);
      current_ = Current::None;
      held_ = 0;
    }
  }
}

bool TcpClient::StandsAlone(size_t begin, size_t end) const {
  return framing_.stands != nullptr && framing_.opens_message(intake_[begin]) &&
         framing_.stands(intake_.data() + begin, static_cast<int>(end - begin));
}

void TcpClient::ShowWholeBehind(size_t from) {
  if (!seen_) return;
  while (from < held_ && framing_.opens_message(intake_[from])) {
    const int left = static_cast<int>(held_ - from);
    const int extent = framing_.extent(intake_.data() + from, left, capacity_);
    if (extent > left) return;
    seen_(intake_.data() + from, static_cast<size_t>(extent));
    from += static_cast<size_t>(extent);
  }
}

bool TcpClient::ReadWaiting() {
  // A few reads at most: a scale that streams would otherwise hold the
  // message back for ever, and what comes later is still no answer to it.
  constexpr int kReadsBeforeSend = 4;
  for (int read = 0; read < kReadsBeforeSend && IsOpen(); ++read) {
    if (env_.WaitReadable(socket_, 0) <= 0) break;
    // An answer to an earlier attempt at the same message answers this
    // one; to an earlier message, it pays that one's debt.
    if (ReceiveOnce(same_message_ ? Arrival::Answering : Arrival::Earlier) <= 0) break;
    if (current_ == Current::Answer || current_ == Current::Noise) break;
  }
  return IsOpen();
}

void TcpClient::Pay() {
  refundable_ = false;
  if (owed_.empty()) return;
  last_paid_ = owed_.front();
  refundable_ = true;
  // Where one answer is owed the reply is its answer, and tells how long
  // this scale may take; where more are, it may answer any of them.
  if (owed_.size() == 1) slowest_ms_ = std::max(slowest_ms_, Since(owed_.front()));
  owed_.pop_front();
}

int TcpClient::SendAndReceive(const uint8_t* message, int length, uint8_t* reply, int capacity,
                              uint32_t timeout_ms) {
  const uint32_t start = env_.TickCount();
  if (socket_ == platform::kNoSocket) return kConnectionLost;
  if (Aborted()) return kTimedOut;  // nothing goes out once Stop was seen
  if (!ReadWaiting()) return kConnectionLost;
  // The rest of the last reply cut short has not come by the next message:
  // this scale announces bytes it never sends.
  if (tail_left_ > 0 && current_ == Current::None) rests_never_come_ = true;
  switch (SendWhole(message, length, start, timeout_ms)) {
    case Sending::Whole:
      break;
    case Sending::Nothing:
      return kTimedOut;
    case Sending::Lost:
      Close();
      return kConnectionLost;
  }
  same_message_ = true;
  if (capacity <= 0) return 0;
  capacity_ = std::min(capacity, static_cast<int>(intake_.size()));
  owed_.push_back(start);
  refundable_ = false;
  // The first reply to open a receive after the message went out.
  while (current_ != Current::Answer && current_ != Current::Noise) {
    if (Since(start) > timeout_ms || Aborted()) return kTimedOut;
    const int more = ReadMore(start, timeout_ms, Arrival::Answering);
    if (more < 0) return more;
  }
  if (current_ == Current::Answer) {
    uint32_t last_arrival = env_.TickCount();
    int extent = framing_.extent(intake_.data(), static_cast<int>(held_), capacity_);
    while (static_cast<int>(held_) < extent) {
      if (Since(start) > timeout_ms || Aborted() || Since(last_arrival) >= kRestWaitMs) break;
      // A scale whose announced rests never come is judged at once where
      // its reply stands.
      if (rests_never_come_ && static_cast<int>(held_) >= framing_.stands_from) break;
      // The wait for the rest ends kRestWaitMs after the last bytes came,
      // or at the time-out if that is sooner.
      const uint32_t rest_end = static_cast<uint32_t>(last_arrival - start) + kRestWaitMs;
      const int more = ReadMore(start, std::min(timeout_ms, rest_end), Arrival::Answering);
      if (more < 0) return more;
      if (more > 0) {
        last_arrival = env_.TickCount();
        extent = framing_.extent(intake_.data(), static_cast<int>(held_), capacity_);
      }
    }
    tail_left_ = extent - static_cast<int>(held_);
    Pay();
  }
  const int count = static_cast<int>(std::min(held_, static_cast<size_t>(capacity)));
  std::copy(intake_.begin(), intake_.begin() + count, reply);
  current_ = Current::None;
  held_ = 0;
  return count;
}

void TcpClient::Refund() {
  if (!refundable_ || !IsOpen()) return;
  owed_.push_front(last_paid_);
  refundable_ = false;
}

int TcpClient::CompleteReply(uint8_t* reply, int received, int capacity, uint32_t timeout_ms) {
  const uint32_t start = env_.TickCount();
  int extent = framing_.extent(reply, received, capacity);
  while (received < extent && tail_left_ > 0) {
    if (Since(start) > timeout_ms || Aborted()) break;
    const int ready = WaitSlice(start, timeout_ms);
    if (ready < 0) {
      Close();
      return kConnectionLost;
    }
    if (ready == 0) {
      if (!(stop_ && stop_->Raised())) env_.SleepMs(kReplyPollPauseMs);
      continue;
    }
    // The rest goes straight behind what came; what lies behind the reply
    // in the same receive is dropped. Bytes that stand as a reply of their
    // own end the wait instead: the one being completed stays cut short.
    held_ = 0;
    current_ = Current::None;
    const platform::IoResult result =
        env_.Receive(socket_, intake_.data(), static_cast<int>(intake_.size()));
    if (result.status == platform::IoStatus::WouldBlock) continue;
    if (result.status != platform::IoStatus::Moved) {
      peer_closed_ = result.status == platform::IoStatus::Closed;
      Close();
      return kConnectionLost;
    }
    const size_t count = static_cast<size_t>(result.count);
    if (StandsAlone(0, count)) {
      Take(0, count, Arrival::Earlier);
      break;
    }
    const int taken = std::min({static_cast<int>(count), extent - received, capacity - received});
    std::copy(intake_.begin(), intake_.begin() + taken, reply + received);
    received += taken;
    extent = framing_.extent(reply, received, capacity);
    tail_left_ = std::max(0, extent - received);
  }
  return received;
}

int TcpClient::AwaitOwed(uint32_t wait_ms) {
  const uint32_t start = env_.TickCount();
  while (!owed_.empty() && IsOpen()) {
    if (Since(start) > wait_ms || Aborted()) break;
    if (ReadMore(start, wait_ms, Arrival::Earlier) < 0) break;
  }
  if (!IsOpen()) owed_.clear();
  return Owed();
}

int TcpClient::DrainUntilQuiet(uint32_t quiet_ms, uint32_t limit_ms) {
  if (socket_ == platform::kNoSocket) return 0;  // a lost connection sends nothing more
  const uint32_t begin = env_.TickCount();
  uint32_t start = begin;
  for (;;) {
    if (Since(start) > quiet_ms || Aborted()) return kDrainQuiet;
    if (Since(begin) > limit_ms) return kDrainNeverQuiet;
    const int more = ReadMore(start, quiet_ms, Arrival::Earlier);
    if (more < 0) return peer_closed_ ? 0 : kDrainFailed;
    if (more > 0) start = env_.TickCount();  // the quiet period begins again
  }
}

}  // namespace veltrax
