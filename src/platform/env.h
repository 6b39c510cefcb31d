// Everything the library asks of the system, behind one interface: ticks and
// the local clock, sleeping, threads, TCP sockets, files, the code page, the
// host's folder, processes, large buffers, message boxes and the debug line.
//
// The process's own side is SystemEnv() (system_env.h): PosixEnv or Win32Env,
// whichever the build is for. It is taken once by each exported call and by
// a tool's main() and handed down from there; nothing below reaches the
// system any other way. Tests hand in an Env of their own:
// the simulated one (virtual time, a simulated network and disk), one that
// fails a chosen file call, one whose code page is a chosen one, or a small
// wrapper that fixes the clock (env_wrapper.h).
//
// Every call may come from any thread unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"
#include "platform/local_date_time.h"
#include "platform/socket_types.h"
#include "platform/stop_signal.h"

namespace veltrax::platform {

// An open file. Its owner closes it with Close(), which tells whether every
// byte written reached the file; the destructor closes a file still open
// and drops that answer. Every call that fails says why in its result.
class File {
 public:
  virtual ~File() = default;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Up to size bytes into buffer; count is what was read, 0 at the file's
  // end (and after a failed read).
  virtual FileResult Read(void* buffer, size_t size, size_t& count) = 0;
  // All size bytes, or a failure (the file then holds some of them or none).
  virtual FileResult Write(const void* bytes, size_t size) = 0;
  // Hands what was written so far to the system.
  virtual FileResult Flush() = 0;
  // Flushes and closes; a failure when any byte may not have reached the
  // file. Once closed, every further call fails.
  virtual FileResult Close() = 0;
};

enum class FileMode {
  Read,    // an existing file, from its start
  Write,   // a new or emptied file
  Append,  // a new file, or an existing one at its end
};

// A file just opened, or why it did not open.
struct OpenedFile {
  std::unique_ptr<File> file;  // null when it did not open
  int error = 0;               // then the system's code, 0 when it named none
};

class Env {
 public:
  virtual ~Env() = default;

  // --- time

  // Milliseconds since some fixed moment, wrapping at 2^32 like the system's
  // tick counter.
  virtual uint32_t TickCount() = 0;
  // The local date and time now.
  virtual LocalDateTime LocalNow() = 0;
  // Blocks the calling thread.
  virtual void SleepMs(uint32_t milliseconds) = 0;

  // --- threads

  // Starts body on a new detached thread: nobody joins it or keeps a handle.
  // On the system's side the thread holds a reference on the library until
  // it ends, so a host may unload the library while a stopped job's workers
  // are still finishing. False when no thread could be created (body is
  // then not run).
  virtual bool StartDetachedThread(std::function<void()> body) = 0;

  // --- sockets: IPv4 TCP clients, every system error turned into a result

  // Starts the system's socket library for one user (Winsock 2.0 on Windows;
  // nothing elsewhere). Each successful start is paired with one
  // StopSocketLibrary.
  virtual bool StartSocketLibrary() = 0;
  virtual void StopSocketLibrary() = 0;

  // A new IPv4 TCP stream socket in blocking mode, or kNoSocket.
  virtual SocketHandle CreateTcpSocket() = 0;
  virtual void CloseSocket(SocketHandle socket) = 0;

  virtual bool SetSendTimeout(SocketHandle socket, uint32_t milliseconds) = 0;
  virtual bool SetReceiveTimeout(SocketHandle socket, uint32_t milliseconds) = 0;
  virtual bool SetNonBlocking(SocketHandle socket, bool non_blocking) = 0;

  // Whether a connect try must use a fresh socket: BSD sockets refuse a
  // second connect on a socket whose first attempt failed; Winsock takes it
  // on the same socket.
  virtual bool ConnectTryNeedsFreshSocket() = 0;

  // Starts a connect on a non-blocking socket. Failed means the system
  // already knows it cannot succeed (e.g. refused at once).
  virtual ConnectStart StartConnect(SocketHandle socket, const Ipv4Address& address,
                                    uint16_t port) = 0;

  // Waits for the socket to become writable (connect finished) or readable
  // (data or a close by the peer): positive when it did, 0 when the time-out
  // passed, negative on an error.
  virtual int WaitWritable(SocketHandle socket, uint32_t milliseconds) = 0;
  virtual int WaitReadable(SocketHandle socket, uint32_t milliseconds) = 0;

  // Whether the socket holds a pending error, e.g. the refusal of a connect
  // whose wait reported the socket writable.
  virtual bool HasPendingError(SocketHandle socket) = 0;

  // A stop signal the waits below can select on beside a socket.
  virtual std::shared_ptr<StopSignal> CreateStopSignal();
  // WaitReadable and WaitWritable that also end, returning 0, as soon as
  // stop (when not null) is raised. A side whose signals have no wait handle
  // looks at the flag every kStopSliceMs.
  static constexpr uint32_t kStopSliceMs = 100;
  virtual int WaitReadableOrStop(SocketHandle socket, const StopSignal* stop,
                                 uint32_t milliseconds);
  virtual int WaitWritableOrStop(SocketHandle socket, const StopSignal* stop,
                                 uint32_t milliseconds);

  // One send call that never waits, whatever the socket's mode: it moves
  // what the system takes at once, and never raises a signal when the peer
  // has gone. One receive call (blocking in a blocking socket; callers wait
  // for readability first). A Closed or Failed call is kept as this thread's
  // exchange error; a WouldBlock is not an error of the exchange.
  virtual IoResult Send(SocketHandle socket, const uint8_t* bytes, int count) = 0;
  virtual IoResult Receive(SocketHandle socket, uint8_t* buffer, int capacity) = 0;

  // The error of this thread's sends and receives since the last reset (0
  // for none). On Windows this is the thread's last socket error, as the
  // system keeps it (a would-block is cleared from it); elsewhere only a
  // Closed or Failed Send or Receive sets it.
  virtual void ResetExchangeError() = 0;
  virtual int ExchangeError() = 0;

  // Looks an IPv4 host name up. False when the lookup failed; found tells
  // whether it listed any address, first holds the first one.
  virtual bool LookupIpv4Host(const char* name, bool* found, Ipv4Address* first) = 0;

  // --- files and folders by UTF-16 path (on POSIX turned into bytes of the
  // system code page, the form the host handed it to us in)

  // The open file, or why it did not open.
  virtual OpenedFile OpenFile(const std::u16string& path, FileMode mode) = 0;

  virtual bool FileExists(const std::u16string& path) = 0;  // a file, not a folder
  virtual bool FolderExists(const std::u16string& path) = 0;
  virtual bool CreateFolder(const std::u16string& path) = 0;  // true also when it exists
  virtual bool DeleteFileAt(const std::u16string& path) = 0;  // false when nothing went
  virtual FileResult CopyFileOver(const std::u16string& from, const std::u16string& to) = 0;
  virtual int64_t FileSizeOf(const std::u16string& path) = 0;  // -1 when it does not open

  // The names (not paths) of the plain files directly in folder, in no
  // particular order; empty when the folder does not open.
  virtual std::vector<std::u16string> FileNamesIn(const std::u16string& folder) = 0;

  // Replaces the file with these bytes through a temporary file in the same
  // folder and a rename, so a crash never leaves it half-written. A failure
  // when anything failed; the old file is then untouched.
  virtual FileResult ReplaceFileContents(const std::u16string& path, const std::string& bytes) = 0;

  // The system's text for the error of a file call that failed.
  virtual std::string FileErrorText(int error) = 0;

  // The whole file's bytes; a failure when it does not open or a read fails.
  FileResult ReadWholeFile(const std::u16string& path, std::string& bytes);
  // The file begins with the UTF-8 byte-order mark (EF BB BF); false also
  // when it does not open.
  bool BeginsWithUtf8Mark(const std::u16string& path);

  // The folder of the running executable, ending with the path separator;
  // empty when it cannot be learned.
  virtual std::u16string HostExecutableFolder() = 0;

  // --- the code page: 8-bit text of the system's code page and UTF-16

  // Bytes that do not convert become U+FFFD (8-bit to UTF-16) or '?' (back).
  virtual std::u16string AnsiToUtf16(std::string_view ansi) = 0;
  virtual std::string Utf16ToAnsi(std::u16string_view text) = 0;
  // The name of the code page in use (e.g. "GBK", "UTF-8"; "CP936" on Windows).
  virtual std::string CodePageName() = 0;

  // --- processes

  virtual uint32_t CurrentProcessId() = 0;
  // True when a process with this identifier runs now, also one this process
  // may not signal or open. An identifier that names no process gives
  // false. A process that has ended may have handed its identifier on, so
  // true proves nothing of a file's owner; false proves it is gone.
  virtual bool ProcessIsRunning(uint32_t id) = 0;

  // --- memory

  // A zeroed buffer of size bytes for what a job keeps whole (a table 1999
  // receive's blocks), or null when a starved host cannot give it; nothing
  // is thrown.
  virtual std::unique_ptr<uint8_t[]> AllocateZeroed(size_t size) = 0;

  // --- the operator

  // A message box with an OK button. POSIX: one line on standard error,
  // caption then text, and no wait; Windows: MessageBox.
  virtual void ShowMessageBox(const std::u16string& caption, const std::u16string& text) = 0;
  // One line of UTF-8 (without its line end) for whoever watches the library
  // from outside the host's screens: standard error on POSIX, the system's
  // debug output on Windows.
  virtual void WriteDebugLine(const std::string& text) = 0;
};

}  // namespace veltrax::platform
