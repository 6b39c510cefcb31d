// The connection phase on top of the protocol's connection steps.
#include "workers/worker_link.h"

#include <algorithm>

#include "handoff/worker_state.h"
#include "protocol/connection.h"
#include "transport/tcp_client.h"

namespace veltrax {
namespace {

// The row state that a failed login ends the worker with.
WorkerState StateOf(LoginOutcome login) {
  switch (login) {
    case LoginOutcome::TimedOut:
      return WorkerState::Timeout;
    case LoginOutcome::NoAnswer:
      return WorkerState::CommError;
    case LoginOutcome::NotRegistered:
      return WorkerState::NotRegistered;
    case LoginOutcome::WrongPassword:
      return WorkerState::WrongPassword;
    case LoginOutcome::Accepted:
    case LoginOutcome::AttemptsRunOut:
      break;
  }
  return WorkerState::ConnectError;
}

}  // namespace

WorkerLink::WorkerLink(platform::Env& env) : env_(env), trace_(env) {}

WorkerLink::~WorkerLink() {
  if (socket_) socket_->Close();
}

bool WorkerLink::Open(const WorkerJob& job, int login_attempts, const WorkerReporter& report) {
  lan_mode_ = job.LanMode();
  host_ = job.Host();
  port_ = job.Port();
  const auto fail = [this, &report](WorkerState state) {
    failure_ = state;
    report(state, 0, 0);
  };
  if (!lan_mode_) {
    char address[kResolvedAddressSize] = {};
    if (!ResolveHost(env_, host_.c_str(), address)) {
      fail(WorkerState::HostLookupFailed);
      return false;
    }
    host_ = address;
  }
  trace_.Begin(job.Row(), host_, port_);
  socket_ = std::make_unique<TcpClient>(env_, ReplyFraming());
  socket_->SetAbortCheck(abort_);
  socket_->SetStopSignal(stop_);
  socket_->SetReplySeen([this](const uint8_t* bytes, size_t size) { Learn(bytes, size); });
  if (!OpenConnection(*socket_, host_.c_str(), port_)) {
    fail(WorkerState::ConnectError);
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
}

void WorkerLink::SetAbortCheck(std::function<bool()> check) {
  abort_ = std::move(check);
  if (socket_) socket_->SetAbortCheck(abort_);
}

void WorkerLink::BeginMessage(uint32_t timeout_ms, int connect_calls) {
  if (!socket_) return;
  socket_->NewMessage();
  if (!socket_->IsOpen() || socket_->Owed() == 0) return;
  const uint32_t slowest = socket_->SlowestAnswerMs();
  const uint32_t wait_ms =
      lan_mode_ ? std::min({timeout_ms, kOwedQuietMs, std::max(kOwedLanMinMs, 3 * slowest)})
                : std::min(timeout_ms, std::max(kOwedQuietMs, slowest));
  if (socket_->AwaitOwed(wait_ms) == 0) return;
  if (!lan_mode_) {
    socket_->ForgetOwed();
    return;
  }
  int uncharged = 1;
  veltrax::Reconnect(*socket_, host_.c_str(), port_, connect_calls, uncharged);
}

int WorkerLink::Ask(const uint8_t* message, size_t length, uint8_t* reply, size_t capacity,
                    uint32_t timeout_ms) {
  // A lost connection fails every attempt at once, and no message goes out
  // on it, until Reconnect opens a new one.
  if (!socket_ || !socket_->IsOpen()) return TcpClient::kConnectionLost;
  asked_at_ = env_.TickCount();
  const int got = socket_->SendAndReceive(message, static_cast<int>(length), reply,
                                          static_cast<int>(capacity), timeout_ms);
  trace_.Sent(message, length);
  if (got > 0) trace_.Received(reply, static_cast<size_t>(got));
  return got;
}

int WorkerLink::CompleteReply(uint8_t* reply, size_t received, size_t capacity,
                              uint32_t timeout_ms) {
  if (!socket_ || !socket_->IsOpen()) return TcpClient::kConnectionLost;
  const uint32_t elapsed = static_cast<uint32_t>(env_.TickCount() - asked_at_);
  if (elapsed >= timeout_ms) return static_cast<int>(received);
  const int got = socket_->CompleteReply(reply, static_cast<int>(received),
                                         static_cast<int>(capacity), timeout_ms - elapsed);
  if (got > static_cast<int>(received)) {
    trace_.Received(reply + received, static_cast<size_t>(got) - received);
  }
  return got;
}

WorkerLink::Judged WorkerLink::Judge(const Reply& reply) {
  if (!reply.valid) return Judged::NoAnswer;
  // A reply taken as it stands, its CRC not all there, stands on its
  // structure alone.
  if (!reply.whole) return Judged::Answer;
  return checksums_.Judge(reply.crc_holds) == ReplyChecksums::Verdict::Fails ? Judged::NoAnswer
                                                                             : Judged::Answer;
}

void WorkerLink::Learn(const uint8_t* reply, size_t received) {
  const Reply read = ParseReply(reply, received);
  if (read.whole) (void)checksums_.Judge(read.crc_holds);
}

void WorkerLink::NotAnAnswer() {
  if (socket_) socket_->Refund();
}

int WorkerLink::Owed() const { return socket_ ? socket_->Owed() : 0; }

int WorkerLink::Drain(uint32_t quiet_ms, uint32_t limit_ms) {
  if (!socket_) return 0;
  return socket_->DrainUntilQuiet(quiet_ms, limit_ms);
}

}  // namespace veltrax
