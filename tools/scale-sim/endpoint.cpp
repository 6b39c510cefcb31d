// Listening, accepting and the bookkeeping of one simulator port.
#include "endpoint.h"

#include <chrono>

namespace veltrax::sim {
namespace {
// How long a thread waits before looking at the stop flag again.
constexpr int kPollMs = 20;
}  // namespace

Endpoint::Endpoint(std::string bind_address, Tables* tables, const AccountMap* accounts,
                   Faults faults)
    : bind_address_(std::move(bind_address)),
      tables_(tables),
      accounts_(accounts),
      faults_(faults) {}

Endpoint::~Endpoint() { Stop(); }

int Endpoint::Open(uint16_t port) {
  std::lock_guard<std::mutex> lock(listener_mutex_);
  listener_ = net::Listen(bind_address_, port, &port_, &open_error_);
  if (listener_ == net::kNoSocket) return -1;
  ApplyRefuseLocked(GetFaults().refuse);
  return 0;
}

void Endpoint::Run() {
  std::lock_guard<std::mutex> lock(threads_mutex_);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

void Endpoint::Stop() {
  stopping_ = true;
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
}

void Endpoint::ApplyRefuseLocked(bool refuse) {
  if (refuse && listener_ != net::kNoSocket) {
    net::Close(listener_);
    listener_ = net::kNoSocket;
  } else if (!refuse && listener_ == net::kNoSocket && port_ != 0 && !stopping_) {
    listener_ = net::Listen(bind_address_, port_, nullptr);
  }
}

void Endpoint::AcceptLoop() {
  while (!stopping_) {
    net::Socket accepted = net::kNoSocket;
    bool listening = false;
    {
      std::lock_guard<std::mutex> lock(listener_mutex_);
      if (listener_ != net::kNoSocket) {
        listening = true;
        if (net::WaitReadable(listener_, kPollMs) == net::Wait::kReady)
          accepted = net::Accept(listener_);
      }
    }
    if (!listening) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      continue;
    }
    while (listener_waiters_.load() > 0 && !stopping_) std::this_thread::yield();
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
  }
  ++listener_waiters_;
  std::lock_guard<std::mutex> lock(listener_mutex_);
  --listener_waiters_;
  if (port_ != 0) ApplyRefuseLocked(faults.refuse);
}

Counters Endpoint::GetCounters() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return counters_;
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

void Endpoint::NoteFrame(const Bytes& raw, bool good, bool first_on_connection) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (first_on_connection) counters_.first_frames.push_back(raw);
  if (!good) {
    ++counters_.bad_frames;
    return;
  }
  ++counters_.frames;
  if (counters_.recent_frames.size() == kRecentFrames)
    counters_.recent_frames.erase(counters_.recent_frames.begin());
  counters_.recent_frames.push_back(raw);
}

void Endpoint::NoteLogin(bool accepted) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  ++counters_.logins;
  if (accepted) ++counters_.logins_accepted;
}

void Endpoint::NoteReply() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  ++counters_.replies;
}

}  // namespace veltrax::sim
