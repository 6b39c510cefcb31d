#include "protocol/connection_probe.h"

#include "platform/socket_types.h"
#include "protocol/connection.h"
#include "protocol/reply.h"
#include "transport/tcp_client.h"

namespace veltrax {
namespace {

// One login exchange only: a probe reports what the relay says, it does not
// insist as a job does.
constexpr int kProbeLoginAttempts = 1;

ConnectOutcome ConnectOn(platform::Env& env, platform::SocketHandle socket,
                         const platform::Ipv4Address& address, int port, uint32_t wait_ms) {
  if (!env.SetNonBlocking(socket, true)) return ConnectOutcome::Unusable;
  const platform::ConnectStart start =
      env.StartConnect(socket, address, static_cast<uint16_t>(port));
  if (start == platform::ConnectStart::Connected) return ConnectOutcome::Answered;
  if (start == platform::ConnectStart::Failed) return ConnectOutcome::Refused;
  const int ready = env.WaitWritable(socket, wait_ms);
  if (ready == 0) {
    // Winsock never reports a refused connect as writable; the refusal waits
    // in the socket's error instead.
    return env.HasPendingError(socket) ? ConnectOutcome::Refused : ConnectOutcome::NoAnswer;
  }
  if (ready < 0 || env.HasPendingError(socket)) return ConnectOutcome::Refused;
  return ConnectOutcome::Answered;
}

RelayLoginProbe ProbeOf(LoginOutcome outcome) {
  switch (outcome) {
    case LoginOutcome::Accepted:
      return RelayLoginProbe::Accepted;
    case LoginOutcome::NotRegistered:
      return RelayLoginProbe::NotRegistered;
    case LoginOutcome::WrongPassword:
      return RelayLoginProbe::WrongPassword;
    case LoginOutcome::NoAnswer:
      return RelayLoginProbe::NoAnswer;
    case LoginOutcome::TimedOut:
    case LoginOutcome::AttemptsRunOut:
      break;
  }
  return RelayLoginProbe::Undecided;
}

}  // namespace

ConnectProbe ProbeConnect(platform::Env& env, const std::string& address, int port,
                          uint32_t wait_ms) {
  ConnectProbe probe;
  platform::Ipv4Address ip;
  if (!platform::ParseDottedIpv4(address.c_str(), &ip)) {
    probe.outcome = ConnectOutcome::Unusable;
    return probe;
  }
  const bool started = env.StartSocketLibrary();
  const platform::SocketHandle socket = env.CreateTcpSocket();
  if (socket == platform::kNoSocket) {
    probe.outcome = ConnectOutcome::Unusable;
  } else {
    const uint32_t begin = env.TickCount();
    probe.outcome = ConnectOn(env, socket, ip, port, wait_ms);
    probe.milliseconds = env.TickCount() - begin;
    env.CloseSocket(socket);
  }
  if (started) env.StopSocketLibrary();
  return probe;
}

std::string ResolveRelayHost(platform::Env& env, const std::string& host_name) {
  char resolved[kResolvedAddressSize] = {};
  if (!ResolveHost(env, host_name.c_str(), resolved)) return {};
  return resolved;
}

RelayLoginProbe ProbeRelayLogin(platform::Env& env, const std::string& address, int port,
                                uint32_t scale_id, const std::string& password, uint32_t wait_ms) {
  TcpClient client(env, ReplyFraming());
  if (client.Connect(address.c_str(), port, wait_ms) != TcpClient::kConnected) {
    return RelayLoginProbe::NotConnected;
  }
  const LoginOutcome login = RelayLogin(env, client, scale_id, password, kProbeLoginAttempts);
  client.Close();
  return ProbeOf(login);
}

}  // namespace veltrax
