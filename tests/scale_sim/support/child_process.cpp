// posix_spawn, a pipe and waitpid behind ChildProcess.
#include "scale_sim/support/child_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

// Spawns a program with its standard output on a pipe, reads that pipe against a deadline and
// collects the exit code. Start sets pid_ and out_, on which the other methods depend. Bytes read
// beyond a line wait in buffered_ for the next ReadLine or ReadRest. Wait resets pid_ once the
// child is reaped, so later signals and the destructor leave that process number alone.
extern char** environ;

namespace veltrax::testing {

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    // SIGKILL cannot be ignored, so the blocking waitpid after it comes to an end.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or reading would never see the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  pid_ = pid;
  out_ = fds[0];
  return true;
}

bool ChildProcess::ReadLine(std::string* line, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Buffered text is searched before any waiting: if one read brought "a\nb\n", the second call
    // returns "b" at once.
    const size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      *line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, int(left)) != 1) return false;
    char buffer[512];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    // An unfinished last line stays in buffered_, where ReadRest can still fetch it.
    if (n <= 0) return false;
    buffered_.append(buffer, size_t(n));
  }
}

std::string ChildProcess::ReadRest(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string out;
  out.swap(buffered_);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return out;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, int(left)) != 1) return out;
    char buffer[512];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return out;
    out.append(buffer, size_t(n));
  }
}

void ChildProcess::Terminate() {
  // The check matters because kill with -1 would signal every process the test may reach.
  if (pid_ > 0) kill(pid_, SIGTERM);
}

void ChildProcess::Interrupt() {
  if (pid_ > 0) kill(pid_, SIGINT);
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

// Polls every 10 ms and looks at the child before the clock, so a timeout of 0 still checks once.
// After -2 for a child still running, pid_ is kept and Wait can be called again.
int ChildProcess::Wait(int timeout_ms) {
  if (pid_ <= 0) return -2;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Clock::now() >= until) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace veltrax::testing
