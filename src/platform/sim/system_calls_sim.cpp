// The platform's own functions for time, threads and sockets in the core that
// is compiled over the simulated platform: each goes to a SimEnv over the
// run in progress, so the code that has no Env handed to it yet runs in the
// same virtual time and on the same network as the code that has.
#include "platform/sim/sim_env.h"
#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/sleep.h"
#include "platform/socket.h"
#include "platform/system_env.h"
#include "platform/thread.h"
#include "platform/ticks.h"

namespace veltrax::platform {
namespace {

sim::SimEnv Active() {
  return sim::SimEnv(sim::ActiveScheduler(), sim::ActiveNetwork(), SystemEnv());
}

}  // namespace

uint32_t SystemTickCount() { return Active().TickCount(); }
LocalDateTime SystemLocalNow() { return Active().LocalNow(); }
void SleepMs(uint32_t milliseconds) { Active().SleepMs(milliseconds); }
bool StartDetachedThread(std::function<void()> body) {
  return Active().StartDetachedThread(std::move(body));
}

bool StartSocketLibrary() { return true; }
void StopSocketLibrary() {}
SocketHandle CreateTcpSocket() { return Active().CreateTcpSocket(); }
void CloseSocket(SocketHandle socket) { Active().CloseSocket(socket); }
bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) {
  return Active().SetSendTimeout(socket, milliseconds);
}
bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  return Active().SetReceiveTimeout(socket, milliseconds);
}
bool SetNonBlocking(SocketHandle socket, bool nonBlocking) {
  return Active().SetNonBlocking(socket, nonBlocking);
}
bool ConnectTryNeedsFreshSocket() { return true; }
ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  return Active().StartConnect(socket, address, port);
}
int WaitWritable(SocketHandle socket, uint32_t milliseconds) {
  return Active().WaitWritable(socket, milliseconds);
}
int WaitReadable(SocketHandle socket, uint32_t milliseconds) {
  return Active().WaitReadable(socket, milliseconds);
}
bool HasPendingError(SocketHandle socket) { return Active().HasPendingError(socket); }
IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) {
  return Active().Send(socket, bytes, count);
}
IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) {
  return Active().Receive(socket, buffer, capacity);
}
void ResetExchangeError() { Active().ResetExchangeError(); }
int ExchangeError() { return Active().ExchangeError(); }

}  // namespace veltrax::platform
