// What the two system sides (posix/posix_env.cpp, win32/win32_env.cpp)
// share: every call that goes to a function of platform/system/ or files.h
// of the same name, which the posix/ or win32/ side implements. Each side
// adds what it does its own way (the code page). Part of the system side;
// nothing outside platform/ includes it.
#pragma once

#include <cstring>
#include <new>

#include "platform/env.h"
#include "platform/files.h"
#include "platform/stdio_file.h"
#include "platform/system/debug_output.h"
#include "platform/system/host_folder.h"
#include "platform/system/message_box_system.h"
#include "platform/system/process.h"
#include "platform/system/sleep.h"
#include "platform/system/socket.h"
#include "platform/system/thread.h"
#include "platform/ticks.h"

namespace veltrax::platform {

class SystemEnvBase : public Env {
 public:
  uint32_t TickCount() override { return platform::SystemTickCount(); }
  LocalDateTime LocalNow() override { return platform::SystemLocalNow(); }
  void SleepMs(uint32_t milliseconds) override { platform::SleepMs(milliseconds); }
  bool StartDetachedThread(std::function<void()> body) override {
    return platform::StartDetachedThread(std::move(body));
  }
  bool StartSocketLibrary() override { return platform::StartSocketLibrary(); }
  void StopSocketLibrary() override { platform::StopSocketLibrary(); }
  SocketHandle CreateTcpSocket() override { return platform::CreateTcpSocket(); }
  void CloseSocket(SocketHandle socket) override { platform::CloseSocket(socket); }
  bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) override {
    return platform::SetSendTimeout(socket, milliseconds);
  }
  bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) override {
    return platform::SetReceiveTimeout(socket, milliseconds);
  }
  bool SetNonBlocking(SocketHandle socket, bool non_blocking) override {
    return platform::SetNonBlocking(socket, non_blocking);
  }
  bool ConnectTryNeedsFreshSocket() override { return platform::ConnectTryNeedsFreshSocket(); }
  ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address,
                            uint16_t port) override {
    return platform::StartConnect(socket, address, port);
  }
  int WaitWritable(SocketHandle socket, uint32_t milliseconds) override {
    return platform::WaitWritable(socket, milliseconds);
  }
  int WaitReadable(SocketHandle socket, uint32_t milliseconds) override {
    return platform::WaitReadable(socket, milliseconds);
  }
  bool HasPendingError(SocketHandle socket) override { return platform::HasPendingError(socket); }
  std::shared_ptr<StopSignal> CreateStopSignal() override { return platform::CreateStopSignal(); }
  int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop,
                         uint32_t milliseconds) override {
    return platform::WaitWritableOrStop(socket, stop, milliseconds);
  }
  int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop,
                         uint32_t milliseconds) override {
    return platform::WaitReadableOrStop(socket, stop, milliseconds);
  }
  IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) override {
    return platform::Send(socket, bytes, count);
  }
  IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) override {
    return platform::Receive(socket, buffer, capacity);
  }
  void ResetExchangeError() override { platform::ResetExchangeError(); }
  int ExchangeError() override { return platform::ExchangeError(); }
  bool LookupIpv4Host(const char* name, bool* found, Ipv4Address* first) override {
    return platform::LookupIpv4Host(name, found, first);
  }
  OpenedFile OpenFile(const std::u16string& path, FileMode mode) override {
    return StdioFile::Open(path, mode);
  }
  bool FileExists(const std::u16string& path) override { return platform::FileExists(path); }
  bool FolderExists(const std::u16string& path) override { return platform::FolderExists(path); }
  bool CreateFolder(const std::u16string& path) override { return platform::CreateFolder(path); }
  bool DeleteFileAt(const std::u16string& path) override { return platform::DeleteFileAt(path); }
  FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) override {
    return platform::CopyFileOver(from, to);
  }
  int64_t FileSizeOf(const std::u16string& path) override { return platform::FileSizeOf(path); }
  std::vector<std::u16string> FileNamesIn(const std::u16string& folder) override {
    return platform::FileNamesIn(folder);
  }
  FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) override {
    return platform::ReplaceFileContents(path, bytes);
  }
  std::string FileErrorText(int error) override { return platform::FileErrorText(error); }
  std::u16string HostExecutableFolder() override { return platform::HostExecutableFolder(); }
  uint32_t CurrentProcessId() override { return platform::CurrentProcessId(); }
  bool ProcessIsRunning(uint32_t id) override { return platform::ProcessIsRunning(id); }
  std::unique_ptr<uint8_t[]> AllocateZeroed(size_t size) override {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (bytes) std::memset(bytes.get(), 0, size);
    return bytes;
  }
  void ShowMessageBox(const std::u16string& caption, const std::u16string& text) override {
    platform::ShowSystemMessageBox(caption, text);
  }
  void WriteDebugLine(const std::string& text) override { platform::WriteDebugLine(text); }
};

// Builds the side once in storage of the library's own and never destroys
// it: detached workers may still use it while the process exits, and a
// library loaded and unloaded many times leaves nothing behind on the heap.
template <typename Side>
Env& SystemSideOnce() {
  // A plain unsigned char array may start at any address, while placement new needs one aligned
  // for Side. Each Side type gets a storage and a pointer of its own.
  alignas(Side) static unsigned char storage[sizeof(Side)];
  // The language runs this initializer once even when several threads make the first call
  // together; the others wait until the constructor is done. Only the pointer is a static object
  // with a type, and a pointer has no destructor, so nothing is registered to run at exit.
  static Env* const env = new (storage) Side();
  return *env;
}

}  // namespace veltrax::platform
