// The connection phase every worker runs before its transfer, and the LAN
// reconnection of the send and receive workers: resolve the relay host (WAN),
// connect with three Connect calls, log in at the relay (WAN).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "job/worker_job.h"
#include "job/worker_report.h"
#include "platform/env.h"
#include "protocol/reply.h"
#include "protocol/reply_checksum.h"
#include "workers/wire_tracer.h"

namespace veltrax {

class TcpClient;

// The worker's socket and where it leads, and the answers still owed on the
// connection. A reply names no message, so a late one can only be told from
// the answer to the message just sent by counting: every message sent owes
// one answer, and each reply that arrives pays the oldest debt first. Closes
// and deletes the socket on destruction, so every way out of a worker
// releases it.
class WorkerLink {
 public:
  // Every socket, tick and pause of the link goes through env.
  explicit WorkerLink(platform::Env& env);
  ~WorkerLink();
  WorkerLink(const WorkerLink&) = delete;
  WorkerLink& operator=(const WorkerLink&) = delete;

  // Runs the connection phase for the job's scale; login_attempts is the
  // worker's count of relay login attempts. On failure the failure state has
  // been reported (progress 0, count 0) and false is returned.
  bool Open(const WorkerJob& job, int login_attempts, const WorkerReport& report);

  // LAN only: closes the connection and makes up to connect_calls Connect
  // calls to the same scale, taking one unit off budget. The outcome is not
  // reported: the worker starts the same frame or request again either way.
  // A new connection owes nothing.
  void Reconnect(int connect_calls, int& budget);

  // Asked during every wait of the socket; true ends the wait at once (see
  // TcpClient::SetAbortCheck). Takes effect on the socket Open creates.
  void SetAbortCheck(std::function<bool()> check);
  // The job's Stop, which ends every wait at once (see
  // TcpClient::SetStopSignal). Takes effect on the socket Open creates.
  void SetStopSignal(std::shared_ptr<const platform::StopSignal> stop) { stop_ = std::move(stop); }

  // One attempt of the current message: sends it and returns the first reply
  // that arrives within timeout_ms and does not pay for an earlier message
  // (its size), or TcpClient::kTimedOut when none did. A reply that pays for
  // an earlier message is read off and the wait goes on for the rest of the
  // time-out. On a connection the scale closed or reset, or that a message
  // left half sent, it returns TcpClient::kConnectionLost at once, this
  // attempt and every later one until Reconnect.
  int Ask(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
          uint32_t timeout_ms);

  // What the reply Ask returned (received bytes) can be taken for.
  enum class Judged {
    NoAnswer,  // no reply: its mark, header or size is wrong, or the scale
               // fills its checksums and this CRC fails
    InDoubt,   // its CRC fails, from a scale not known to fill them, and its
               // rest came behind kept bytes or the count is not certain: it
               // may be two replies run together, and is taken for neither
    Answer,
  };
  // Judges a reply by its structure and its CRC (see ReplyChecksums); the
  // count is in doubt after anything but an answer.
  Judged Judge(const Reply& reply);

  // The reply Ask returned answered the current message: whatever its other
  // attempts are still owed now belongs to an earlier message.
  void Answered();

  // The reply Ask returned names the message it answers (its record is the
  // one asked for). A scale answers in order, so every answer to an earlier
  // message has come or is lost: only the current message's other attempts
  // may still be answered, and the count is certain when there were none.
  void AnsweredForSure();

  // The reply Ask returned was an earlier message's after all (its record
  // says so): it paid nothing of the current message, and the count is no
  // longer certain.
  void TookAnEarlierAnswer();

  // Something on the line (a reply that was no reply, say) may have been an
  // answer that the count missed or took twice: the count is no longer
  // certain.
  void Doubt() { certain_ = false; }

  // Whether every message since the connection opened (or since the last
  // AnsweredForSure) was answered by the first reply that came, with no
  // time-out, no debt paid and no doubt. A reply that carries no record (a bare status)
  // names nothing; when a debt was paid, a scale that answered twice may
  // have made the count too small, and such a reply may be an earlier
  // message's. Only a new connection, or a reply that names its message,
  // makes the count certain again.
  bool CountIsCertain() const { return certain_; }

  // Answers owed for messages before the current one (tests and bounds).
  int OwedEarlier() const { return owed_earlier_; }

  // The state Open reported when it failed.
  int32_t FailureState() const { return failure_; }

  bool LanMode() const { return lan_mode_; }

  // Reads off and discards replies until none arrived for quiet_ms, each
  // paying the oldest answer owed. Returns TcpClient::kDrainQuiet then, 0
  // when the connection is lost (nothing is owed any more), or kDrainNeverQuiet when
  // replies still came limit_ms after the start (a scale that streams).
  int Drain(uint8_t* buffer, size_t capacity, uint32_t quiet_ms, uint32_t limit_ms);

 private:
  std::unique_ptr<TcpClient> socket_;
  std::string host_;
  int32_t port_ = 0;
  bool lan_mode_ = true;
  void Cleared();
  void PayOldest();
  // Every reply read counts towards learning whether the scale fills its
  // checksums, also one that answers nothing now (late, or drained).
  void Learn(const uint8_t* reply, size_t received);

  platform::Env& env_;
  ReplyChecksums checksums_;
  int32_t failure_ = 0;
  WireTracer trace_;
  std::function<bool()> abort_;
  std::shared_ptr<const platform::StopSignal> stop_;
  int owed_earlier_ = 0;  // answers owed for messages before the current one
  int owed_current_ = 0;  // attempts of the current message not yet answered
  bool certain_ = true;
};

}  // namespace veltrax
