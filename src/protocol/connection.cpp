#include "protocol/connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/socket_types.h"
#include "platform/wipe.h"
#include "protocol/login.h"

namespace veltrax {
namespace {

// The one line this library ever prints, in the system's code page like every
// other 8-bit text it produces.
void SayNoSocket(platform::Env& env) {
  const std::string line = env.Utf16ToAnsi(u"建立访问socket套接字失败!") + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

bool ConnectWithin(TcpClient& socket, const char* host, int port, int calls) {
  for (int call = 0; call < calls; ++call) {
    if (socket.Connect(host, port, kConnectTimeoutMs) == TcpClient::kConnected) return true;
  }
  return false;
}

}  // namespace

bool ResolveHost(platform::Env& env, const char* host_name, char (&address)[kResolvedAddressSize]) {
  address[0] = '\0';
  // A socket proves that the socket layer works before any name is looked up.
  const bool started = env.StartSocketLibrary();
  const platform::SocketHandle probe = env.CreateTcpSocket();
  if (probe == platform::kNoSocket) {
    SayNoSocket(env);
    if (started) env.StopSocketLibrary();
    return false;
  }
  env.CloseSocket(probe);

  bool found = false;
  platform::Ipv4Address first;
  const bool looked = env.LookupIpv4Host(host_name, &found, &first);
  if (started) env.StopSocketLibrary();
  if (!looked) return false;
  if (found) {
    const std::string text = platform::FormatDottedIpv4(first);
    std::memcpy(address, text.c_str(), text.size() + 1);
  }
  return true;
}

bool OpenConnection(TcpClient& socket, const char* host, int port) {
  return ConnectWithin(socket, host, port, kOpenConnectionCalls);
}

LoginOutcome RelayLogin(platform::Env& env, TcpClient& socket, uint32_t scale_id,
                        std::string_view password, int attempts, WireObserver* observer) {
  std::vector<uint8_t> request(kFrameBlockSize);
  std::vector<uint8_t> reply(kFrameBlockSize);
  // The login frame carries the password: it is wiped on every way out.
  struct WipedOnReturn {
    std::vector<uint8_t>& bytes;
    ~WipedOnReturn() { platform::WipeBytes(bytes.data(), bytes.size()); }
  } wiped{request};
  const uint32_t start = env.TickCount();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::fill(request.begin(), request.end(), 0);
    std::fill(reply.begin(), reply.end(), 0);
    if (static_cast<uint32_t>(env.TickCount() - start) > kLoginLimitMs) {
      return LoginOutcome::TimedOut;
    }
    const size_t size = BuildLoginFrame(scale_id, password, request.data());
    // Only an error of this exchange counts, never one left from the
    // non-blocking connect before it.
    env.ResetExchangeError();
    const int received =
        socket.SendAndReceive(request.data(), static_cast<int>(size), reply.data(),
                              static_cast<int>(reply.size()), kLoginExchangeTimeoutMs);
    if (observer != nullptr) {
      observer->Sent(request.data(), size);
      if (received > 0) observer->Received(reply.data(), static_cast<size_t>(received));
    }
    if (received < 0 || env.ExchangeError() != 0) {
      // The relay is not answering; asking again would only repeat the wait.
      return LoginOutcome::NoAnswer;
    }
    const std::optional<int32_t> result =
        LoginResultOf(reply.data(), static_cast<size_t>(received));
    if (result == kLoginNotRegistered) return LoginOutcome::NotRegistered;
    if (result == kLoginWrongPassword) return LoginOutcome::WrongPassword;
    if (result == kLoginAccepted) return LoginOutcome::Accepted;
    env.SleepMs(kLoginPauseMs);
  }
  return LoginOutcome::AttemptsRunOut;
}

bool Reconnect(TcpClient& socket, const char* host, int port, int connect_calls, int& budget) {
  socket.Close();
  const bool connected = ConnectWithin(socket, host, port, connect_calls);
  --budget;
  return connected;
}

}  // namespace veltrax
