// The connection phase every worker runs before its transfer, and the
// reconnections of the send and receive workers where the job's route
// allows them: resolve, connect with three Connect calls, make the
// connection ready (the relay login), each as the route says.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "handoff/worker_state.h"
#include "platform/env.h"
#include "protocol/reply.h"
#include "protocol/reply_checksum.h"
#include "workers/wire_tracer.h"

namespace veltrax {

class TcpClient;

// The worker's socket and where it leads. The socket keeps count of the
// answers its connection owes (see TcpClient::SendAndReceive); the link
// settles them before each new message, so that no answer to one message
// can reach the next. Closes and deletes the socket on destruction, so
// every way out of a worker releases it.
class WorkerLink {
 public:
  // Every socket, tick and pause of the link goes through env.
  explicit WorkerLink(platform::Env& env);
  ~WorkerLink();
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;

  // Runs the connection phase for the job's scale along the job's route
  // (which outlives the link); login_attempts is the worker's count of
  // relay login attempts. On failure the failure state has been reported
  // (progress 0, count 0) and false is returned.
  bool Open(const WorkerJob& job, int login_attempts, const WorkerReporter& report);

  // Whether the route lets a connection be opened again (false before Open).
  bool Reopens() const;

  // Only where Reopens(): closes the connection and makes up to
  // connect_calls Connect calls to the same scale, taking one unit off
  // budget. The outcome is not reported: the worker starts the same frame
  // or request again either way. A new connection owes nothing.
  void Reconnect(int connect_calls, int& budget);

  // Asked during every wait of the socket; true ends the wait at once (see
  // TcpClient::SetAbortCheck). Takes effect on the socket Open creates.
  void SetAbortCheck(std::function<bool()> check);
  // The job's Stop, which ends every wait at once (see
  // TcpClient::SetStopSignal). Takes effect on the socket Open creates.
  void SetStopSignal(std::shared_ptr<const platform::StopSignal> stop) { stop_ = std::move(stop); }

  // A new message is about to go out (not another attempt of the same
  // one, whose answers all answer it alike). Answers still owed for the
  // messages before it are awaited for one wait, as long as the route says
  // (ScaleRoute::OwedWaitMs, never longer than the message's own
  // time-out). If one is still owed then, a bare acknowledgement could be
  // either message's, and the route settles the debt
  // (ScaleRoute::SettleOwed: a new connection of connect_calls Connect
  // calls, or the debt written off), so that nothing late can reach the new
  // message.
  void BeginMessage(uint32_t timeout_ms, int connect_calls);

  // One attempt of the current message: sends it and returns the first
  // reply that began after it went out (its size), or TcpClient::kTimedOut
  // when none did within timeout_ms. On a connection the scale closed or
  // reset, or that a message left half sent, it returns
  // TcpClient::kConnectionLost at once, this attempt and every later one
  // until Reconnect.
  int Ask(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
          uint32_t timeout_ms);

  // Waits, within the time-out of the last Ask, for the rest of the reply
  // it returned cut short (see TcpClient::CompleteReply).
  int CompleteReply(uint8_t* reply, size_t received, size_t capacity, uint32_t timeout_ms);

  // What the reply Ask returned (received bytes) can be taken for.
  enum class Judged {
    NoAnswer,  // no reply: its mark, header or size is wrong, or the scale
               // fills its checksums and this CRC fails
    Answer,
  };
  // Judges a reply by its structure and, when it is whole, its CRC (see
  // ReplyChecksums).
  Judged Judge(const Reply& reply);

  // The reply Ask returned answered nothing after all (a copy of an earlier
  // answer, or changed on the way): what it paid is owed again (see
  // TcpClient::Refund).
  void NotAnAnswer();

  // Answers the connection still owes (tests and bounds).
  int Owed() const;

  // The state Open reported when it failed.
  WorkerState FailureState() const { return failure_; }

  // Reads off and discards replies until none arrived for quiet_ms, each
  // paying the oldest answer owed. Returns TcpClient::kDrainQuiet then, 0
  // when the connection is lost, or kDrainNeverQuiet when replies still
  // came limit_ms after the start (a scale that streams).
  int Drain(uint32_t quiet_ms, uint32_t limit_ms);

 private:
  std::unique_ptr<TcpClient> socket_;
  const ScaleRoute* route_ = nullptr;  // the job's, set by Open
  std::string host_;                   // what the route resolved

  platform::Env& env_;
  ReplyChecksums checksums_;
  WorkerState failure_ = WorkerState::Done;
  WireTracer trace_;
  std::function<bool()> abort_;
  std::shared_ptr<const platform::StopSignal> stop_;
  uint32_t asked_at_ = 0;  // when the last Ask sent its message
  // Every whole reply read counts towards learning whether the scale fills
  // its checksums, also one that answers nothing now (late, or a copy).
  void Learn(const uint8_t* reply, size_t received);
};

}  // namespace veltrax
