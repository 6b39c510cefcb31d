// forkpty, poll and waitpid behind PtyProcess.
#include "scale_sim/support/pty_process.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace veltrax::testing {

PtyProcess::~PtyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProcess::Start(const std::string& program, const std::vector<std::string>& args,
                       int columns) {
  // Everything the child needs is built before the fork: between fork and
  // exec a threaded process may only make async-signal-safe calls.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
  master_ = master;
  return true;
}

bool PtyProcess::Type(const std::string& bytes) {
  if (master_ < 0) return false;
  return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void PtyProcess::Pump(int ms) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  // EIO once the child and every other holder closed the terminal.
  if (n > 0)
    output_.append(buffer, static_cast<size_t>(n));
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms > 10 ? 10 : ms));
}

bool PtyProcess::WaitFor(const std::string& text, int timeout_ms, size_t from) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (output_.size() > from && output_.find(text, from) != std::string::npos) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    Pump(static_cast<int>(left < 50 ? left : 50));
  }
}

int PtyProcess::Wait(int timeout_ms) {
  if (pid_ <= 0) return -2;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Keep reading, or a child with a full terminal buffer could not end.
    Pump(10);
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // What the program wrote last may still wait on the terminal.
      for (size_t before = output_.size() + 1; before != output_.size();) {
        before = output_.size();
        Pump(20);
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Clock::now() >= until) return -2;
  }
}

}  // namespace veltrax::testing
