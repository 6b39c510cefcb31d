// The connection phase on top of the protocol's connection steps.
#include "workers/worker_link.h"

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
  route_ = &job.Route();
  const auto fail = [this, &report](WorkerState state) {
    failure_ = state;
    report(state, 0, 0);
  };
  if (!route_->Resolve(env_, host_)) {
    fail(WorkerState::HostLookupFailed);
    return false;
  }
  trace_.Begin(job.Row(), host_, route_->Port());
  socket_ = std::make_unique<TcpClient>(env_, ReplyFraming());
  socket_->SetAbortCheck(abort_);
  socket_->SetStopSignal(stop_);
  socket_->SetReplySeen([this](const uint8_t* bytes, size_t size) { Learn(bytes, size); });
  if (!OpenConnection(*socket_, host_.c_str(), route_->Port())) {
    fail(WorkerState::ConnectError);
    return false;
  }
  const LoginOutcome login = route_->LogIn(env_, *socket_, login_attempts, trace_.Observer());
  if (login == LoginOutcome::Accepted) return true;
  fail(StateOf(login));
  return false;
}

bool WorkerLink::Reopens() const { return route_ != nullptr && route_->Reopens(); }

void WorkerLink::Reconnect(int connect_calls, int& budget) {
  if (socket_) veltrax::Reconnect(*socket_, host_.c_str(), route_->Port(), connect_calls, budget);
}

void WorkerLink::SetAbortCheck(std::function<bool()> check) {
  abort_ = std::move(check);
  if (socket_) socket_->SetAbortCheck(abort_);
}

void WorkerLink::BeginMessage(uint32_t timeout_ms, int connect_calls) {
  if (!socket_) return;
  socket_->NewMessage();
  if (!socket_->IsOpen() || socket_->Owed() == 0) return;
  if (socket_->AwaitOwed(route_->OwedWaitMs(timeout_ms, socket_->SlowestAnswerMs())) == 0) return;
  route_->SettleOwed(*socket_, host_, connect_calls);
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
