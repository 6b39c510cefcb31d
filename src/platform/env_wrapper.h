// An Env that hands every call to another Env: the base of the test sides
// that change one service (the clock, the code page, a file call that
// fails) and keep the rest of the side they wrap.
#pragma once

#include <utility>

#include "platform/env.h"

namespace veltrax::platform {

class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  // A wrapper handed another wrapper wraps it; it never copies it (a copy
  // would wrap the other's target and skip what the other changes).
  EnvWrapper(const EnvWrapper&) = delete;
  EnvWrapper& operator=(const EnvWrapper&) = delete;

  Env& Target() { return target_; }
  uint32_t TickCount() override { return target_.TickCount(); }
  LocalDateTime LocalNow() override { return target_.LocalNow(); }
  void SleepMs(uint32_t milliseconds) override { target_.SleepMs(milliseconds); }
  bool StartDetachedThread(std::function<void()> body) override {
    return target_.StartDetachedThread(std::move(body));
  }
  bool StartSocketLibrary() override { return target_.StartSocketLibrary(); }
  void StopSocketLibrary() override { target_.StopSocketLibrary(); }
  SocketHandle CreateTcpSocket() override { return target_.CreateTcpSocket(); }
  void CloseSocket(SocketHandle socket) override { target_.CloseSocket(socket); }
  bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) override {
    return target_.SetSendTimeout(socket, milliseconds);
  }
  bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) override {
    return target_.SetReceiveTimeout(socket, milliseconds);
  }
  bool SetNonBlocking(SocketHandle socket, bool non_blocking) override {
    return target_.SetNonBlocking(socket, non_blocking);
  }
  bool ConnectTryNeedsFreshSocket() override { return target_.ConnectTryNeedsFreshSocket(); }
  ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address,
                            uint16_t port) override {
    return target_.StartConnect(socket, address, port);
  }
  int WaitWritable(SocketHandle socket, uint32_t milliseconds) override {
    return target_.WaitWritable(socket, milliseconds);
  }
  int WaitReadable(SocketHandle socket, uint32_t milliseconds) override {
    return target_.WaitReadable(socket, milliseconds);
  }
  bool HasPendingError(SocketHandle socket) override { return target_.HasPendingError(socket); }
  // The waits that end on a stop signal are not handed on: they wait
  // through this Env's own WaitReadable and WaitWritable, which a wrapper
  // may change (the simulated network does), looking at a flag.
  IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) override {
    return target_.Send(socket, bytes, count);
  }
  IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) override {
    return target_.Receive(socket, buffer, capacity);
  }
  void ResetExchangeError() override { target_.ResetExchangeError(); }
  int ExchangeError() override { return target_.ExchangeError(); }
  bool LookupIpv4Host(const char* name, bool* found, Ipv4Address* first) override {
    return target_.LookupIpv4Host(name, found, first);
  }
  OpenedFile OpenFile(const std::u16string& path, FileMode mode) override {
    return target_.OpenFile(path, mode);
  }
  bool FileExists(const std::u16string& path) override { return target_.FileExists(path); }
  bool FolderExists(const std::u16string& path) override { return target_.FolderExists(path); }
  bool CreateFolder(const std::u16string& path) override { return target_.CreateFolder(path); }
  bool DeleteFileAt(const std::u16string& path) override { return target_.DeleteFileAt(path); }
  FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) override {
    return target_.CopyFileOver(from, to);
  }
  int64_t FileSizeOf(const std::u16string& path) override { return target_.FileSizeOf(path); }
  std::vector<std::u16string> FileNamesIn(const std::u16string& folder) override {
    return target_.FileNamesIn(folder);
  }
  FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) override {
    return target_.ReplaceFileContents(path, bytes);
  }
  std::string FileErrorText(int error) override { return target_.FileErrorText(error); }
  std::u16string HostExecutableFolder() override { return target_.HostExecutableFolder(); }
  std::u16string AnsiToUtf16(std::string_view ansi) override { return target_.AnsiToUtf16(ansi); }
  std::string Utf16ToAnsi(std::u16string_view text) override { return target_.Utf16ToAnsi(text); }
  std::string CodePageName() override { return target_.CodePageName(); }
  uint32_t CurrentProcessId() override { return target_.CurrentProcessId(); }
  bool ProcessIsRunning(uint32_t id) override { return target_.ProcessIsRunning(id); }
  std::unique_ptr<uint8_t[]> AllocateZeroed(size_t size) override {
    return target_.AllocateZeroed(size);
  }
  void ShowMessageBox(const std::u16string& caption, const std::u16string& text) override {
    target_.ShowMessageBox(caption, text);
  }
  void WriteDebugLine(const std::string& text) override { target_.WriteDebugLine(text); }

 private:
  Env& target_;
};

}  // namespace veltrax::platform
