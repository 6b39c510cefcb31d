// Terminal and keys on POSIX. The SIGINT and SIGTERM handlers write one byte
// to a self-pipe and do nothing else; the watcher thread polls that pipe and
// standard input, hands Ctrl-C and Enter to the view on screen, and ends the
// program on SIGTERM (or Ctrl-C with no view) once its cleanup has run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "veltrax/console.h"

namespace veltrax::tool {
namespace {

constexpr char kInterruptByte = 'i';
constexpr char kTerminateByte = 't';
constexpr char kQuitByte = 'q';

int wake_pipe[2] = {-1, -1};
std::thread watcher;
std::mutex target_mutex;
KeyTarget* target = nullptr;  // guarded by target_mutex
bool keys_mode = false;       // guarded by target_mutex
termios saved_mode{};
void (*cleanup_before_end)() = nullptr;

void Post(char byte) {
  const int saved_errno = errno;
  // A full pipe already holds a signal; dropping this one loses nothing.
  (void)!write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void OnSigint(int) { Post(kInterruptByte); }
void OnSigterm(int) { Post(kTerminateByte); }

// The signal keeps its usual meaning (the shell sees the program ended by
// it), once what the job left in tmp/ is gone.
void EndBySignal(int signal_number) {
  if (cleanup_before_end != nullptr) cleanup_before_end();
  signal(signal_number, SIG_DFL);
  kill(getpid(), signal_number);
}

// Echoed keys would break the view's drawing in place, and Enter should act
// at once, so the view runs with echo and line editing off.
void SetKeysModeLocked(bool on) {
  if (on == keys_mode || !isatty(STDIN_FILENO)) return;
  if (on) {
    if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    termios mode = saved_mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return;
  } else {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  }
  keys_mode = on;
}

void Deliver(bool interrupt) {
  std::lock_guard<std::mutex> lock(target_mutex);
  if (target == nullptr) {
    if (interrupt) {
      SetKeysModeLocked(false);
      EndBySignal(SIGINT);
    }
    return;
  }
  if (interrupt) {
    target->OnInterrupt();
  } else {
    target->OnEnter();
  }
}

void Watch() {
  bool input_open = true;
  for (;;) {
    pollfd fds[2] = {{wake_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, input_open ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents & POLLIN) {
      char byte = 0;
      if (read(wake_pipe[0], &byte, 1) == 1) {
        if (byte == kQuitByte) return;
        if (byte == kTerminateByte) {
          {
            std::lock_guard<std::mutex> lock(target_mutex);
            SetKeysModeLocked(false);
          }
          EndBySignal(SIGTERM);
        }
        Deliver(true);
      }
    }
    if (input_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      char bytes[64];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        input_open = false;  // end of input: only Ctrl-C is left
        continue;
      }
      for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') Deliver(false);
      }
    }
  }
}

}  // namespace

bool TerminalViewAvailable() { return true; }

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

int TerminalLines() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return 24;
}

void StartConsole(void (*cleanup)()) {
  cleanup_before_end = cleanup;
  if (pipe(wake_pipe) != 0) return;
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  struct sigaction action {};
  action.sa_handler = OnSigint;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnSigterm;
  sigaction(SIGTERM, &action, nullptr);
  watcher = std::thread(Watch);
}

void StopConsole() {
  if (!watcher.joinable()) return;
  const char byte = kQuitByte;
  while (write(wake_pipe[1], &byte, 1) != 1 && errno == EINTR) {
  }
  watcher.join();
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  std::lock_guard<std::mutex> lock(target_mutex);
  target = nullptr;
  SetKeysModeLocked(false);
}

void SetKeyTarget(KeyTarget* new_target) {
  std::lock_guard<std::mutex> lock(target_mutex);
  target = new_target;
  SetKeysModeLocked(new_target != nullptr);
}

}  // namespace veltrax::tool
