// The one exchange loop of the send, delete and receive workers: a message
// asked up to its attempts on each connection, a LAN reconnection within
// the budget once they are spent, replies judged (structure, checksum), and
// only a reply that began after the message went out handed to the worker.
// What the worker makes of an answer is its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "handoff/worker_detail.h"
#include "protocol/connection.h"
#include "protocol/frame_codes.h"
#include "protocol/reply.h"
#include "transport/tcp_client.h"
#include "workers/stop_probing_reporter.h"
#include "workers/worker_link.h"

namespace veltrax {

struct ExchangePolicy {
  int attempts = 0;  // per message on one connection
  uint32_t reply_timeout_ms = 0;
  // LAN only: once a message's attempts are spent, this many Connect calls
  // within the reconnection budget, then the message again; 0: it fails.
  int reconnect_calls = 0;
  // After a reply that answered an earlier message: the quiet that ends the
  // wait for more late ones, and how long a line may stay busy at most.
  uint32_t drain_quiet_ms = 0;
  uint32_t drain_limit_ms = 0;
  // A reply that carries a record is an answer only once its record came
  // whole (a receive); an acknowledgement is read for its status alone.
  bool records_needed = false;
};

class Exchange {
 public:
  // What a worker made of an answer to its message.
  enum class Taken {
    Answer,   // it answers this message
    Earlier,  // it answers an earlier message (a stale record): drained
              // behind, and asked again
    Refused,  // it ends the job (the worker has noted why)
  };
  enum class Outcome { Answered, Refused, NoAnswer, Stopped };

  Exchange(WorkerLink& link, StopProbingReporter& report, const ExchangePolicy& policy)
      : link_(link), report_(report), policy_(policy) {}

  // The transfer begins: the budget of reconnections starts.
  void Begin();

  // Asks message (size bytes) until an answer that take accepts (Answered,
  // the reply left in Reply()), take refuses it (Refused), the attempts
  // and reconnections ran out (NoAnswer: counts say why), or Stop was seen.
  // take may be called several times, once per answer.
  template <typename Take>
  Outcome Ask(const uint8_t* message, size_t size, AttemptCounts& counts, Take&& take);

  const Reply& LastReply() const { return reply_; }

 private:
  enum class Step { Done, Next };
  // One attempt: sends, judges and hands an answer on.
  template <typename Take>
  Step Attempt(const uint8_t* message, size_t size, AttemptCounts& counts, Take& take,
               Outcome& outcome);
  bool CanReconnect() const;
  // LAN: the Connect calls that open a new connection for this worker.
  int ConnectCalls() const;
  // Whether the reply still lacks the record the worker must read.
  bool LacksItsRecord() const;

  WorkerLink& link_;
  StopProbingReporter& report_;
  const ExchangePolicy policy_;
  std::array<uint8_t, kFrameBlockSize> bytes_{};
  Reply reply_;
  int budget_ = 0;
  bool line_never_quiet_ = false;
};

template <typename Take>
Exchange::Outcome Exchange::Ask(const uint8_t* message, size_t size, AttemptCounts& counts,
                                Take&& take) {
  link_.BeginMessage(policy_.reply_timeout_ms, ConnectCalls());
  for (;;) {
    Outcome outcome = Outcome::NoAnswer;
    Step step = Step::Next;
    for (int attempt = 0; attempt < policy_.attempts && step == Step::Next && !line_never_quiet_;
         ++attempt) {
      step = Attempt(message, size, counts, take, outcome);
    }
    if (step == Step::Done) return outcome;
    line_never_quiet_ = false;
    if (!CanReconnect()) return Outcome::NoAnswer;
    link_.Reconnect(policy_.reconnect_calls, budget_);
    ++counts.reconnections;
  }
}

template <typename Take>
Exchange::Step Exchange::Attempt(const uint8_t* message, size_t size, AttemptCounts& counts,
                                 Take& take, Outcome& outcome) {
  ++counts.attempts;
  bytes_.fill(0);
  const int got = link_.Ask(message, size, bytes_.data(), bytes_.size(), policy_.reply_timeout_ms);
  if (report_.StopSeen()) {
    outcome = Outcome::Stopped;
    return Step::Done;
  }
  if (got <= 0) return Step::Next;
  reply_ = ParseReply(bytes_.data(), static_cast<size_t>(got));
  if (LacksItsRecord()) {
    // Its record is still on its way: within the attempt's time-out.
    const int whole = link_.CompleteReply(bytes_.data(), static_cast<size_t>(got), bytes_.size(),
                                          policy_.reply_timeout_ms);
    if (whole > got) reply_ = ParseReply(bytes_.data(), static_cast<size_t>(whole));
    if (report_.StopSeen()) {
      outcome = Outcome::Stopped;
      return Step::Done;
    }
  }
  if (LacksItsRecord()) {
    ++counts.not_valid;
    return Step::Next;
  }
  if (link_.Judge(reply_) != WorkerLink::Judged::Answer) {
    // A reply that stands but whose checksum says it was changed on the
    // way may have been anything, also a copy of an earlier answer.
    if (reply_.valid) link_.NotAnAnswer();
    ++counts.not_valid;
    return Step::Next;
  }
  switch (take(reply_)) {
    case Taken::Answer:
      break;
    case Taken::Earlier:
      // It names an earlier request, so it may have been a copy or a late
      // answer to one: what it paid is owed again. Where it was the answer
      // to this attempt after all, the count is one too high, which costs
      // a wait before the next request; too low, it would let this
      // attempt's answer reach the next request.
      ++counts.stale;
      link_.NotAnAnswer();
      // Whatever else the scale still sends goes first; a line that never
      // goes quiet gives no clean answer on this connection: the attempts
      // left would only drain again.
      line_never_quiet_ = link_.Drain(policy_.drain_quiet_ms, policy_.drain_limit_ms) ==
                          TcpClient::kDrainNeverQuiet;
      if (report_.StopSeen()) {
        outcome = Outcome::Stopped;
        return Step::Done;
      }
      return Step::Next;
    case Taken::Refused:
      outcome = Outcome::Refused;
      return Step::Done;
  }
  // Only an answer to this message restores the budget: a scale that
  // answers only stale records runs it out and fails the row.
  budget_ = kReconnectBudgetRestored;
  outcome = Outcome::Answered;
  return Step::Done;
}

}  // namespace veltrax
