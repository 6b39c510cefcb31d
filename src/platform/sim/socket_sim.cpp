// The socket calls on the simulated network. Every call is a point where
// another task may run; outside a run, and once a run aborts, every call
// fails.
#include "platform/sim/sim_network.h"
#include "platform/socket.h"

namespace veltrax::platform {
namespace {

constexpr int kErrorAborted = 103;

thread_local int gExchangeError = 0;

// The network of a run that is not aborting, after a turn for other tasks.
sim::Network* Live() {
  sim::Scheduler* scheduler = sim::ActiveScheduler();
  sim::Network* network = sim::ActiveNetwork();
  if (scheduler == nullptr || network == nullptr) return nullptr;
  scheduler->Sleep(0);
  return scheduler->Aborting() ? nullptr : network;
}

// A call's result as the system's would give it, from the simulated
// network's error numbers.
IoResult Sorted(int result, int error, int asked) {
  if (result > 0 || (result == 0 && asked <= 0)) return {IoStatus::Moved, result};
  if (result == 0) return {IoStatus::Closed, 0};
  if (sim::IsWouldBlock(error)) return {IoStatus::WouldBlock, 0};
  gExchangeError = error;
  return {sim::IsConnectionGone(error) ? IoStatus::Closed : IoStatus::Failed, 0};
}

}  // namespace

bool StartSocketLibrary() { return true; }
void StopSocketLibrary() {}

SocketHandle CreateTcpSocket() {
  sim::Network* network = Live();
  return network != nullptr ? network->Create() : kNoSocket;
}

void CloseSocket(SocketHandle socket) {
  // A close never waits, also not for another task's turn.
  if (sim::Network* network = sim::ActiveNetwork()) network->Close(socket);
}

bool SetSendTimeout(SocketHandle socket, uint32_t /*milliseconds*/) {
  sim::Network* network = sim::ActiveNetwork();
  return network != nullptr && network->Exists(socket);
}

bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  sim::Network* network = sim::ActiveNetwork();
  if (network == nullptr || !network->Exists(socket)) return false;
  network->SetReceiveTimeout(socket, milliseconds);
  return true;
}

bool SetNonBlocking(SocketHandle socket, bool nonBlocking) {
  sim::Network* network = sim::ActiveNetwork();
  if (network == nullptr || !network->Exists(socket)) return false;
  network->SetNonBlocking(socket, nonBlocking);
  return true;
}

bool ConnectTryNeedsFreshSocket() { return true; }

ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  sim::Network* network = Live();
  return network != nullptr ? network->StartConnect(socket, address, port) : ConnectStart::Failed;
}

int WaitWritable(SocketHandle socket, uint32_t milliseconds) {
  sim::Network* network = Live();
  return network != nullptr ? network->WaitWritable(socket, milliseconds) : -1;
}

int WaitReadable(SocketHandle socket, uint32_t milliseconds) {
  sim::Network* network = Live();
  return network != nullptr ? network->WaitReadable(socket, milliseconds) : -1;
}

bool HasPendingError(SocketHandle socket) {
  sim::Network* network = sim::ActiveNetwork();
  return network == nullptr || network->HasPendingError(socket);
}

IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) {
  sim::Network* network = Live();
  int error = kErrorAborted;
  const int moved = network != nullptr ? network->Send(socket, bytes, count, &error) : -1;
  return Sorted(moved, error, count);
}

IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) {
  sim::Network* network = Live();
  int error = kErrorAborted;
  const int got = network != nullptr ? network->Receive(socket, buffer, capacity, &error) : -1;
  return Sorted(got, error, capacity);
}

void ResetExchangeError() { gExchangeError = 0; }
int ExchangeError() { return gExchangeError; }

// Addresses in text and by name are the shared code's (ipv4_address.cpp);
// the simulated scales listen on 127.0.0.1.

}  // namespace veltrax::platform
