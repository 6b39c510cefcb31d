// The simulated side of the Env: ticks, the clock and sleeps in the virtual
// time of a scheduler, threads as its tasks, sockets on its simulated
// network, and files that fill like a disk at a chosen byte. Everything
// else (the other file calls, the code page, processes, the operator) is
// the side it wraps, normally the system's.
//
// Outside a run (no scheduler, or one that is aborting) time stands still,
// a sleep returns at once, and every thread start and socket call fails.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/env_wrapper.h"

namespace veltrax::platform::sim {

class Network;
class Scheduler;

class SimEnv : public EnvWrapper {
 public:
  // Virtual time starts on this day at 08:00:00.
  static constexpr int kStartYear = 2026, kStartMonth = 12, kStartDay = 24, kStartWeekday = 4,
                       kStartHour = 8;

  // scheduler and network may be null (every call then behaves as outside a
  // run); rest serves every call the simulation does not change.
  SimEnv(Scheduler* scheduler, Network* network, Env& rest)
      : EnvWrapper(rest), scheduler_(scheduler), network_(network) {}

  // From now on a file opened for writing or appending at path takes the
  // first `bytes` bytes written and then fails every write as a full disk
  // does. The limit holds for every opening of the path.
  void SetFileByteLimit(const std::u16string& path, uint64_t bytes);
  void ClearFileByteLimits();

  uint32_t TickCount() override;
  LocalDateTime LocalNow() override;
  void SleepMs(uint32_t milliseconds) override;
  bool StartDetachedThread(std::function<void()> body) override;

  bool StartSocketLibrary() override { return true; }
  void StopSocketLibrary() override {}
  SocketHandle CreateTcpSocket() override;
  void CloseSocket(SocketHandle socket) override;
  bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) override;
  bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) override;
  bool SetNonBlocking(SocketHandle socket, bool non_blocking) override;
  bool ConnectTryNeedsFreshSocket() override { return true; }
  ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address,
                            uint16_t port) override;
  int WaitWritable(SocketHandle socket, uint32_t milliseconds) override;
  int WaitReadable(SocketHandle socket, uint32_t milliseconds) override;
  bool HasPendingError(SocketHandle socket) override;
  IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) override;
  IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) override;
  void ResetExchangeError() override;
  int ExchangeError() override;

  OpenedFile OpenFile(const std::u16string& path, FileMode mode) override;

 private:
  // The network of a run that is not aborting, after a turn for other tasks.
  Network* Live();

  Scheduler* scheduler_;
  Network* network_;
  std::mutex limits_lock_;  // a test's own opening may come from outside the run
  std::map<std::u16string, uint64_t> limits_;
};

}  // namespace veltrax::platform::sim
