// The connection phase every worker runs before its transfer, and the LAN
// reconnection of the send and receive workers: resolve the relay host (WAN),
// connect with three Connect calls, log in at the relay (WAN).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controller/scale_job_slot.h"
#include "workers/worker_report.h"

namespace veltrax {

class TMyTcpSocket;

// The worker's socket and where it leads. Closes and deletes the socket on
// destruction, so every way out of a worker releases it.
class WorkerLink {
 public:
  WorkerLink();
  ~WorkerLink();
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;

  // Runs the connection phase for the slot's fields; login_attempts is the
  // worker's count of relay login attempts. On failure the failure state has
  // been reported (progress 0, count 0) and false is returned.
  bool Open(const ScaleJobFields& fields, int login_attempts, const WorkerReport& report);

  // LAN only: closes the connection and makes up to connect_calls Connect
  // calls to the same scale, taking one unit off budget. The outcome is not
  // reported: the worker starts the same frame or request again either way.
  void Reconnect(int connect_calls, int& budget);

  // The state Open reported when it failed.
  int32_t FailureState() const { return failure_; }

  bool LanMode() const { return lan_mode_; }

  // SendAndReceive and DrainUntilQuiet of the socket (see TMyTcpSocket); -1
  // when there is no socket.
  int Exchange(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
               uint32_t timeout_ms);
  int Drain(uint8_t* buffer, size_t capacity, uint32_t timeout_ms);

 private:
  std::unique_ptr<TMyTcpSocket> socket_;
  std::string host_;
  int32_t port_ = 0;
  bool lan_mode_ = true;
  int32_t failure_ = 0;
};

}  // namespace veltrax
