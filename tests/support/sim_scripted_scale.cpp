#include "support/sim_scripted_scale.h"

#include "protocol/byte_order.h"

namespace veltrax::testing {
namespace {

// A frame's first three bytes: StartMark and Length; Length + 6 bytes follow.
constexpr size_t kFrameHead = 3;
constexpr size_t kAfterLength = 6;
// The scale's own time to answer a frame, virtual ms.
constexpr uint64_t kAnswerMs = 1;

}  // namespace

class ScriptedScale::Server : public platform::sim::Server {
 public:
  Server(VirtualWorld& world, Handler handler)
      : world_(world), handler_(std::move(handler)), port_(world.NewPort()) {}

  ConnectAnswer OnConnect(platform::sim::ConnId) override { return {Connect::Accept, 0}; }
  void OnAccepted(platform::sim::ConnId connection) override {
    // This entry is what lets OnData accept bytes for the connection. accepted_ is not lowered on
    // close, so a reconnect gets a new number.
    sessions_[connection].number = ++accepted_;
  }
  void OnClosed(platform::sim::ConnId connection) override { sessions_.erase(connection); }
  void OnData(platform::sim::ConnId connection, const uint8_t* bytes, size_t count) override;

  // The test's handler may hold references into a test that has ended.
  void Retire() {
    handler_ = nullptr;
    sessions_.clear();
  }

  VirtualWorld& world_;
  Handler handler_;
  const uint16_t port_;
  int accepted_ = 0;
  uint64_t gap_ms_ = 0;
  struct Session {
    int number = 0;
    Bytes pending;  // bytes of a frame not yet whole
  };
  std::map<platform::sim::ConnId, Session> sessions_;
  std::vector<Received> frames_;
};

void ScriptedScale::Server::OnData(platform::sim::ConnId connection, const uint8_t* bytes,
                                   size_t count) {
  auto session = sessions_.find(connection);
  if (session == sessions_.end() || !handler_) return;
  Bytes& pending = session->second.pending;
  pending.insert(pending.end(), bytes, bytes + count);
  while (pending.size() >= kFrameHead) {
    const size_t whole = kFrameHead + GetU16Le(pending.data() + 1) + kAfterLength;
    if (pending.size() < whole) return;
    const auto end = pending.begin() + static_cast<std::ptrdiff_t>(whole);
    Bytes frame(pending.begin(), end);
    pending.erase(pending.begin(), end);
    const size_t index = frames_.size();
    frames_.push_back({session->second.number, frame});
    uint64_t delay_ms = kAnswerMs;
    for (Bytes& answer : handler_(frame, index)) {
      if (!world_.Network().ServerSideOpen(connection)) return;
      world_.Network().SendToClient(connection, std::move(answer), delay_ms);
      delay_ms += gap_ms_;
    }
  }
}

ScriptedScale::ScriptedScale(VirtualWorld& world, Handler handler)
    : server_(std::make_shared<Server>(world, std::move(handler))) {
  // Listen gets a bare pointer, so the world's share has to keep the server alive once server_ is
  // gone.
  world.Keep(server_);
  world.Network().Listen(server_->port_, server_.get());
}

ScriptedScale::~ScriptedScale() { server_->Retire(); }

void ScriptedScale::SendApart(uint64_t gap_ms) { server_->gap_ms_ = gap_ms; }

int ScriptedScale::Port() const { return server_->port_; }
int ScriptedScale::Connections() const { return server_->accepted_; }
std::vector<ScriptedScale::Received> ScriptedScale::Frames() const { return server_->frames_; }

}  // namespace veltrax::testing
