// Listening, accepting and the bookkeeping of one simulator port.
#include "endpoint.h"

#include <chrono>

namespace veltrax::sim {

Endpoint::Endpoint(std::string bind_address, Tables* tables, const AccountMap* accounts,
                   Faults faults)
    : bind_address_(std::move(bind_address)),
      tables_(tables),
      accounts_(accounts),
      waker_(net::OpenWaker()),
      faults_(faults) {}

Endpoint::~Endpoint() {
  Stop();
  net::CloseWaker(waker_);
}

int Endpoint::Open(uint16_t port) {
  std::lock_guard<std::mutex> lock(listener_mutex_);
  // The port is held from here to Stop, listened on or not, so that while
  // the scale refuses the system hands it to no other socket that a client
  // of this scale would then reach.
  holder_ = net::Hold(bind_address_, port, &port_, &open_error_);
  if (holder_ == net::kNoSocket) return -1;
  {
    std::lock_guard<std::mutex> state(state_mutex_);
    if (faults_.refuse_for_ms > 0)
      refuse_until_ = Clock::now() + std::chrono::milliseconds(faults_.refuse_for_ms);
  }
  if (!Refusing()) {
    listener_ = net::Listen(bind_address_, port_, &open_error_);
    if (listener_ == net::kNoSocket) {
      net::Close(holder_);
      holder_ = net::kNoSocket;
      port_ = 0;
      return -1;
    }
  }
  return 0;
}

void Endpoint::Run() {
  std::lock_guard<std::mutex> lock(threads_mutex_);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void Endpoint::Stop() {
  stopping_ = true;
  // Raised for good: every thread of the endpoint sees it and ends.
  net::RaiseWaker(waker_);
  std::thread accept;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    accept.swap(accept_thread_);
  }
  if (accept.joinable()) accept.join();
  std::vector<SessionThread> sessions;
  {
    // The accept thread is gone, so no new session can be added.
    std::lock_guard<std::mutex> lock(threads_mutex_);
    sessions.swap(sessions_);
  }
  for (auto& s : sessions) s.thread.join();
  std::lock_guard<std::mutex> lock(listener_mutex_);
  net::Close(listener_);
  listener_ = net::kNoSocket;
  net::Close(holder_);
  holder_ = net::kNoSocket;
}

void Endpoint::ApplyRefuseLocked(bool refuse) {
  if (refuse && listener_ != net::kNoSocket) {
    // Refused from now on, even while the accept thread still waits on it;
    // the port stays held.
    net::StopListening(listener_);
    net::Close(listener_);
    listener_ = net::kNoSocket;
  } else if (!refuse && listener_ == net::kNoSocket && port_ != 0 && !stopping_) {
    listener_ = net::Listen(bind_address_, port_);
  }
  // The accept thread waits on the listener it saw; it looks again.
  net::RaiseWaker(waker_);
}

void Endpoint::AcceptLoop() {
  // No timer: the thread sleeps until a connection comes, the listener
  // changes or the endpoint stops.
  while (!stopping_) {
    net::Socket listener = net::kNoSocket;
    {
      std::lock_guard<std::mutex> lock(listener_mutex_);
      listener = listener_;
    }
    const net::Wait w = net::WaitReadableOrWoken(listener, waker_, RefusingForMs());
    if (stopping_) break;
    if (w == net::Wait::Woken) {
      net::DrainWaker(waker_);
      // A stop that came just now keeps the waker raised for the sessions.
      if (stopping_) net::RaiseWaker(waker_);
      continue;
    }
    if (w == net::Wait::Timeout) {
      // A "refuse-for" is over: listen from now on.
      const bool refuse = Refusing();
      std::lock_guard<std::mutex> lock(listener_mutex_);
      ApplyRefuseLocked(refuse);
      continue;
    }
    if (w != net::Wait::Ready) continue;
    const int accept_late_ms = GetFaults().accept_late_ms;
    if (accept_late_ms > 0 && !PauseBeforeAccepting(accept_late_ms)) break;
    net::Socket accepted = net::kNoSocket;
    {
      std::lock_guard<std::mutex> lock(listener_mutex_);
      if (listener_ != net::kNoSocket && listener_ == listener) accepted = net::Accept(listener_);
    }
    if (accepted == net::kNoSocket) continue;
    std::lock_guard<std::mutex> lock(threads_mutex_);
    for (auto s = sessions_.begin(); s != sessions_.end();) {
      if (s->done->load()) {
        s->thread.join();
        s = sessions_.erase(s);
      } else {
        ++s;
      }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    sessions_.push_back({std::thread([this, accepted, done] {
                           ServeConnection(*this, accepted);
                           done->store(true);
                         }),
                         done});
  }
}

Faults Endpoint::GetFaults() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return faults_;
}

void Endpoint::SetFaults(const Faults& faults) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    faults_ = faults;
    // Switched on while running, "refuse-for" counts from now.
    refuse_until_ = faults.refuse_for_ms > 0
                        ? Clock::now() + std::chrono::milliseconds(faults.refuse_for_ms)
                        : Clock::time_point{};
  }
  const bool refuse = Refusing();
  std::lock_guard<std::mutex> lock(listener_mutex_);
  if (port_ != 0) ApplyRefuseLocked(refuse);
}

bool Endpoint::Refusing() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return faults_.refuse || Clock::now() < refuse_until_;
}

int Endpoint::RefusingForMs() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(refuse_until_ - Clock::now());
  // Rounded up, so that the wait ends after the refusal does.
  return left.count() >= 0 ? int(left.count()) + 1 : -1;
}

bool Endpoint::PauseBeforeAccepting(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return true;
    if (net::WaitReadableOrWoken(net::kNoSocket, waker_, int(left.count()) + 1) ==
        net::Wait::Woken) {
      // As in AcceptLoop: the accept thread drains the waker, a stop keeps
      // it raised.
      net::DrainWaker(waker_);
      if (stopping_) net::RaiseWaker(waker_);
    }
  }
  return false;
}

Counters Endpoint::GetCounters() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  Counters out = counters_;
  // Until the ring is full its slots are in order from the first; then the
  // oldest is the one the next frame takes.
  const size_t oldest = recent_ring_.size() < kRecentFrames ? 0 : recent_next_;
  out.recent_frames.reserve(recent_ring_.size());
  for (size_t i = 0; i < recent_ring_.size(); ++i)
    out.recent_frames.push_back(recent_ring_[(oldest + i) % recent_ring_.size()]);
  return out;
}

const RelayAccount* Endpoint::FindAccount(uint32_t scale_id) const {
  if (!accounts_) return nullptr;
  auto a = accounts_->find(scale_id);
  return a == accounts_->end() ? nullptr : &a->second;
}

void Endpoint::NoteConnection() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  ++counters_.connections;
}

uint64_t Endpoint::NoteFrame(const Bytes& raw, bool good, bool first_on_connection) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (first_on_connection) counters_.first_frames.push_back(raw);
  if (!good) {
    ++counters_.bad_frames;
    return 0;
  }
  ++counters_.frames;
  if (recent_ring_.size() < kRecentFrames) {
    recent_ring_.push_back(raw);
  } else {
    recent_ring_[recent_next_] = raw;
  }
  recent_next_ = (recent_next_ + 1) % kRecentFrames;
  return counters_.frames;
}

uint64_t Endpoint::NoteChange() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return ++counters_.changes;
}

uint64_t Endpoint::NoteLogin(bool accepted) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (accepted) ++counters_.logins_accepted;
  return ++counters_.logins;
}

void Endpoint::NoteReply() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  ++counters_.replies;
}

void Endpoint::NoteCutFrame() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  ++counters_.cut_frames;
}

}  // namespace veltrax::sim
