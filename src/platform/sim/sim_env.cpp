#include "platform/sim/sim_env.h"

#include <algorithm>
#include <cerrno>

#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"

namespace veltrax::platform::sim {
namespace {

constexpr int kErrorAborted = 103;

// Each task is a thread of its own, so the exchange error is the thread's,
// as the system keeps it.
thread_local int g_exchange_error = 0;

// A call's result as the system's would give it, from the simulated
// network's error numbers.
IoResult Sorted(int result, int error, int asked) {
  if (result > 0 || (result == 0 && asked <= 0)) return {IoStatus::Moved, result};
  if (result == 0) return {IoStatus::Closed, 0};
  if (IsWouldBlock(error)) return {IoStatus::WouldBlock, 0};
  g_exchange_error = error;
  return {IsConnectionGone(error) ? IoStatus::Closed : IoStatus::Failed, 0};
}

// A file of the filling disk: takes what still fits, and once nothing fits
// fails as a full disk does. Each write reaches the file at once, so what
// the disk took is on it whenever the writer stops.
class LimitedFile final : public File {
 public:
  LimitedFile(std::unique_ptr<File> file, uint64_t room) : file_(std::move(file)), room_(room) {}

  FileResult Read(void* buffer, size_t size, size_t& count) override {
    return file_->Read(buffer, size, count);
  }
  FileResult Write(const void* bytes, size_t size) override {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(size, room_));
    if (take > 0) {
      FileResult written = file_->Write(bytes, take);
      if (written) written = file_->Flush();
      if (!written) return written;
      room_ -= take;
    }
    if (take == size) return FileResult::Done();
    return FileResult::Failed(ENOSPC);
  }
  FileResult Flush() override { return file_->Flush(); }
  FileResult Close() override { return file_->Close(); }

 private:
  std::unique_ptr<File> file_;
  uint64_t room_;
};

}  // namespace

void SimEnv::SetFileByteLimit(const std::u16string& path, uint64_t bytes) {
  std::lock_guard<std::mutex> hold(limits_lock_);
  limits_[path] = bytes;
}

void SimEnv::ClearFileByteLimits() {
  std::lock_guard<std::mutex> hold(limits_lock_);
  limits_.clear();
}

uint32_t SimEnv::TickCount() { return scheduler_ != nullptr ? scheduler_->Ticks() : 0; }

LocalDateTime SimEnv::LocalNow() {
  const uint64_t seconds = (scheduler_ != nullptr ? scheduler_->Now() : 0) / 1000;
  LocalDateTime out;
  out.year = kStartYear;
  out.month = kStartMonth;
  out.day = kStartDay;
  out.weekday = kStartWeekday;
  out.second = static_cast<int>(seconds % 60);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.hour = static_cast<int>((kStartHour + seconds / 3600) % 24);
  return out;
}

void SimEnv::SleepMs(uint32_t milliseconds) {
  if (scheduler_ != nullptr) scheduler_->Sleep(milliseconds);
}

bool SimEnv::StartDetachedThread(std::function<void()> body) {
  if (scheduler_ == nullptr || scheduler_->Aborting()) return false;
  // A seeded share of starts fails, as a system out of threads would.
  if (scheduler_->Rng().Chance(scheduler_->ThreadFailureRate())) {
    scheduler_->Trace("thread start fails");
    return false;
  }
  scheduler_->Spawn("worker " + std::to_string(scheduler_->TasksStarted()), std::move(body));
  // The new task may run before its starter goes on.
  scheduler_->Sleep(0);
  return true;
}

// Every socket call but a close is a point where another task may run.
Network* SimEnv::Live() {
  if (scheduler_ == nullptr || network_ == nullptr) return nullptr;
  scheduler_->Sleep(0);
  return scheduler_->Aborting() ? nullptr : network_;
}

SocketHandle SimEnv::CreateTcpSocket() {
  Network* network = Live();
  return network != nullptr ? network->Create() : kNoSocket;
}

void SimEnv::CloseSocket(SocketHandle socket) {
  // A close never waits, also not for another task's turn.
  if (network_ != nullptr) network_->Close(socket);
}

bool SimEnv::SetSendTimeout(SocketHandle socket, uint32_t /*milliseconds*/) {
  return network_ != nullptr && network_->Exists(socket);
}

bool SimEnv::SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) {
  if (network_ == nullptr || !network_->Exists(socket)) return false;
  network_->SetReceiveTimeout(socket, milliseconds);
  return true;
}

bool SimEnv::SetNonBlocking(SocketHandle socket, bool non_blocking) {
  if (network_ == nullptr || !network_->Exists(socket)) return false;
  network_->SetNonBlocking(socket, non_blocking);
  return true;
}

ConnectStart SimEnv::StartConnect(SocketHandle socket, const Ipv4Address& address, uint16_t port) {
  Network* network = Live();
  return network != nullptr ? network->StartConnect(socket, address, port) : ConnectStart::Failed;
}

int SimEnv::WaitWritable(SocketHandle socket, uint32_t milliseconds) {
  Network* network = Live();
  return network != nullptr ? network->WaitWritable(socket, milliseconds) : -1;
}

int SimEnv::WaitReadable(SocketHandle socket, uint32_t milliseconds) {
  Network* network = Live();
  return network != nullptr ? network->WaitReadable(socket, milliseconds) : -1;
}

bool SimEnv::HasPendingError(SocketHandle socket) {
  return network_ == nullptr || network_->HasPendingError(socket);
}

IoResult SimEnv::Send(SocketHandle socket, const uint8_t* bytes, int count) {
  Network* network = Live();
  int error = kErrorAborted;
  const int moved = network != nullptr ? network->Send(socket, bytes, count, &error) : -1;
  return Sorted(moved, error, count);
}

IoResult SimEnv::Receive(SocketHandle socket, uint8_t* buffer, int capacity) {
  Network* network = Live();
  int error = kErrorAborted;
  const int got = network != nullptr ? network->Receive(socket, buffer, capacity, &error) : -1;
  return Sorted(got, error, capacity);
}

void SimEnv::ResetExchangeError() { g_exchange_error = 0; }
int SimEnv::ExchangeError() { return g_exchange_error; }

OpenedFile SimEnv::OpenFile(const std::u16string& path, FileMode mode) {
  OpenedFile opened = EnvWrapper::OpenFile(path, mode);
  if (opened.file == nullptr || mode == FileMode::Read) return opened;
  uint64_t room = 0;
  {
    std::lock_guard<std::mutex> hold(limits_lock_);
    const auto limit = limits_.find(path);
    if (limit == limits_.end()) return opened;
    room = limit->second;
  }
  return OpenedFile{std::make_unique<LimitedFile>(std::move(opened.file), room), 0};
}

}  // namespace veltrax::platform::sim
