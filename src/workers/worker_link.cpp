// The connection phase on top of the protocol's connection steps.
#include "workers/worker_link.h"

#include "job/worker_state.h"
#include "protocol/connection.h"
#include "transport/tcp_client.h"

namespace veltrax {
namespace {

// The row state that a failed login ends the worker with.
int32_t StateOf(LoginOutcome login) {
  switch (login) {
    case LoginOutcome::TimedOut:
      return Timeout;
    case LoginOutcome::NoAnswer:
      return CommError;
    case LoginOutcome::NotRegistered:
      return NotRegistered;
    case LoginOutcome::WrongPassword:
      return WrongPassword;
    case LoginOutcome::Accepted:
    case LoginOutcome::AttemptsRunOut:
      break;
  }
  return ConnectError;
}

}  // namespace

WorkerLink::WorkerLink(platform::Env& env) : env_(env), trace_(env) {}

WorkerLink::~WorkerLink() {
  if (socket_) socket_->Close();
}

bool WorkerLink::Open(const WorkerJob& job, int login_attempts, const WorkerReport& report) {
  lan_mode_ = job.LanMode();
  host_ = job.Host();
  port_ = job.Port();
  const auto fail = [this, &report](int32_t state) {
    failure_ = state;
    report(state, 0, 0);
  };
  if (!lan_mode_) {
    char address[kResolvedAddressSize] = {};
    if (!ResolveHost(env_, host_.c_str(), address)) {
      fail(HostLookupFailed);
      return false;
    }
    host_ = address;
  }
  trace_.Begin(job.Row(), host_, port_);
  socket_ = std::make_unique<TcpClient>(env_, ReplyFraming());
  socket_->SetAbortCheck(abort_);
  socket_->SetStopSignal(stop_);
  if (!OpenConnection(*socket_, host_.c_str(), port_)) {
    fail(ConnectError);
    return false;
  }
  if (lan_mode_) return true;
  const LoginOutcome login =
      RelayLogin(env_, *socket_, job.ScaleId(), job.Password(), login_attempts, trace_.Observer());
  if (login == LoginOutcome::Accepted) return true;
  fail(StateOf(login));
  return false;
}

void WorkerLink::Reconnect(int connect_calls, int& budget) {
  if (socket_) veltrax::Reconnect(*socket_, host_.c_str(), port_, connect_calls, budget);
  Cleared();
}

void WorkerLink::SetAbortCheck(std::function<bool()> check) {
  abort_ = std::move(check);
  if (socket_) socket_->SetAbortCheck(abort_);
}

int WorkerLink::Ask(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
                    uint32_t timeout_ms) {
  // A lost connection fails every attempt at once, and no message goes out
  // on it to owe an answer, until Reconnect opens a new one.
  if (!socket_ || !socket_->IsOpen()) return TcpClient::kConnectionLost;
  const uint32_t start = env_.TickCount();
  int got = socket_->SendAndReceive(message, static_cast<int>(length), reply,
                                    static_cast<int>(capacity), timeout_ms);
  trace_.Sent(message, length);
  if (got > 0) trace_.Received(reply, static_cast<size_t>(got));
  ++owed_current_;
  while (got > 0 && (owed_earlier_ > 0 || !OpensLikeAReply(reply[0]))) {
    // A late answer to an earlier message pays that debt, never this one.
    // Bytes that do not open as a reply or a frame answer nothing and pay
    // nothing: counting them would let a later reply pay too little.
    if (OpensLikeAReply(reply[0])) {
      --owed_earlier_;
      certain_ = false;
      Learn(reply, static_cast<size_t>(got));
    }
    const uint32_t elapsed = static_cast<uint32_t>(env_.TickCount() - start);
    if (elapsed >= timeout_ms) return TcpClient::kTimedOut;
    got = socket_->ReceiveReply(reply, static_cast<int>(capacity), timeout_ms - elapsed);
    if (got > 0) trace_.Received(reply, static_cast<size_t>(got));
  }
  if (got > 0) {
    --owed_current_;
  } else {
    certain_ = false;  // this attempt's answer may still come
  }
  return got;
}

WorkerLink::Judged WorkerLink::Judge(const Reply& reply) {
  Judged judged = Judged::NoAnswer;
  if (reply.whole) {
    switch (checksums_.Judge(reply.crc_holds)) {
      case ReplyChecksums::Verdict::Holds:
        judged = Judged::Answer;
        break;
      case ReplyChecksums::Verdict::Fails:
        break;
      case ReplyChecksums::Verdict::Unproven:
        // Without a CRC to tell, a reply whose rest came behind kept bytes,
        // or one that came while answers may still be on their way, may be
        // the start of one answer and the rest of the next.
        judged = !certain_ || (socket_ && socket_->LastReplyWasJoined()) ? Judged::InDoubt
                                                                         : Judged::Answer;
        break;
    }
  }
  if (judged != Judged::Answer) Doubt();
  return judged;
}

void WorkerLink::Learn(const uint8_t* reply, size_t received) {
  const Reply read = ParseReply(reply, received);
  if (read.whole) (void)checksums_.Judge(read.crc_holds);
}

void WorkerLink::Answered() {
  owed_earlier_ += owed_current_;
  owed_current_ = 0;
}

void WorkerLink::AnsweredForSure() {
  // Answers to this message's earlier attempts may still come, late, and
  // one of them cut short would run into the next message's answer.
  owed_earlier_ = owed_current_;
  owed_current_ = 0;
  certain_ = owed_earlier_ == 0;
}

void WorkerLink::TookAnEarlierAnswer() {
  ++owed_current_;
  certain_ = false;
}

void WorkerLink::Cleared() {
  owed_earlier_ = 0;
  owed_current_ = 0;
  certain_ = true;
}

void WorkerLink::PayOldest() {
  if (owed_earlier_ > 0) {
    --owed_earlier_;
  } else if (owed_current_ > 0) {
    --owed_current_;
  }
  certain_ = false;
}

int WorkerLink::Drain(uint8_t* buffer, size_t capacity, uint32_t quiet_ms, uint32_t limit_ms) {
  if (!socket_) return -1;
  const uint32_t begin = env_.TickCount();
  for (;;) {
    if (static_cast<uint32_t>(env_.TickCount() - begin) > limit_ms) {
      return TcpClient::kDrainNeverQuiet;
    }
    const int got = socket_->ReceiveReply(buffer, static_cast<int>(capacity), quiet_ms);
    if (got > 0) trace_.Received(buffer, static_cast<size_t>(got));
    if (got == TcpClient::kConnectionLost || got == 0) {
      Cleared();
      return 0;
    }
    if (got < 0) return TcpClient::kDrainQuiet;
    if (OpensLikeAReply(buffer[0])) {
      PayOldest();
      Learn(buffer, static_cast<size_t>(got));
    }
  }
}

}  // namespace veltrax
