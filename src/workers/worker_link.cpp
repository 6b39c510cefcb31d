// The connection phase on top of the protocol's connection steps.
#include "workers/worker_link.h"

#include "controller/worker_state.h"
#include "protocol/connection.h"
#include "transport/Unit_mytcpsocket.h"

namespace veltrax {

WorkerLink::WorkerLink() = default;

WorkerLink::~WorkerLink() {
  if (socket_) socket_->Close();
}

bool WorkerLink::Open(const ScaleJobFields& fields, int login_attempts,
                      const WorkerReport& report) {
  lan_mode_ = fields.LANMode == 1;
  host_ = fields.Host;
  port_ = fields.Port;
  const StateReport fail = [this, &report](int32_t state) {
    failure_ = state;
    report(state, 0, 0);
  };
  if (!lan_mode_) {
    char address[kResolvedAddressSize] = {};
    if (!ResolveHost(host_.c_str(), address)) {
      fail(HostLookupFailed);
      return false;
    }
    host_ = address;
  }
  socket_ = std::make_unique<TMyTcpSocket>();
  if (!OpenConnection(*socket_, host_.c_str(), port_, fail)) return false;
  if (!lan_mode_ && !RelayLogin(*socket_, fields.ScaleId, fields.Password, login_attempts, fail)) {
    return false;
  }
  return true;
}

void WorkerLink::Reconnect(int connect_calls, int& budget) {
  if (socket_) veltrax::Reconnect(*socket_, host_.c_str(), port_, connect_calls, budget);
}

int WorkerLink::Exchange(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
                         uint32_t timeout_ms) {
  if (!socket_) return -1;
  return socket_->SendAndReceive(message, static_cast<int>(length), reply,
                                 static_cast<int>(capacity), timeout_ms);
}

int WorkerLink::Drain(uint8_t* buffer, size_t capacity, uint32_t timeout_ms) {
  if (!socket_) return -1;
  return socket_->DrainUntilQuiet(buffer, static_cast<int>(capacity), timeout_ms);
}

}  // namespace veltrax
