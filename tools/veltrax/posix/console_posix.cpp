// Terminal and keys on POSIX. The SIGINT handler writes one byte to a
// self-pipe and does nothing else; the watcher thread polls that pipe and
// standard input and hands Ctrl-C and Enter to the view on screen.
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
constexpr char kQuitByte = 'q';

int wake_pipe[2] = {-1, -1};
std::thread watcher;
std::mutex target_mutex;
KeyTarget* target = nullptr;  // guarded by target_mutex
bool keys_mode = false;       // guarded by target_mutex
termios saved_mode{};

void OnSigint(int) {
  const int saved_errno = errno;
  const char byte = kInterruptByte;
  // A full pipe already holds an interrupt; dropping this one loses nothing.
  (void)!write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

// With no view on screen Ctrl-C keeps its usual meaning.
void EndByInterrupt() {
  signal(SIGINT, SIG_DFL);
  kill(getpid(), SIGINT);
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
      EndByInterrupt();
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

void StartConsole() {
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
  watcher = std::thread(Watch);
}

void StopConsole() {
  if (!watcher.joinable()) return;
  const char byte = kQuitByte;
  while (write(wake_pipe[1], &byte, 1) != 1 && errno == EINTR) {
  }
  watcher.join();
  signal(SIGINT, SIG_DFL);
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
