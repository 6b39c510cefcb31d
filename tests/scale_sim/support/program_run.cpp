// fork, exec and two pipes behind RunProgram.
#include "scale_sim/support/program_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace veltrax::testing {

// Forks and runs a program, feeds it optional input, gathers both output streams and then reaps
// it. Input is written in full before any output is read. One deadline, set after the input is
// written, covers both reading and waiting for the exit. If a pipe or the fork fails, the outcome
// keeps its default exit code of -2 and empty texts.
ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const ProgramRun& how) {
  ProgramOutcome outcome;
  int out[2], err[2];
  if (pipe(out) != 0) return outcome;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return outcome;
  }
  int in[2] = {-1, -1};
  if (how.input && pipe(in) != 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return outcome;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (how.input) {
      dup2(in[0], 0);
      close(in[0]);
      // If the child kept this write end, it would never see the end of its own input.
      close(in[1]);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    // _exit skips the exit handlers and buffered output copied from the test process. 127 also
    // reports a failed execv.
    if (!how.working_dir.empty() && chdir(how.working_dir.c_str()) != 0) _exit(127);
    // Removal comes first, so a name in both lists ends up set.
    for (const std::string& name : how.unset_env) unsetenv(name.c_str());
    for (const auto& [name, value] : how.env) setenv(name.c_str(), value.c_str(), 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The read loop sees the end of output only once the parent's copies of the write ends are
  // closed.
  close(out[1]);
  close(err[1]);
  if (how.input) {
    close(in[0]);
    if (pid > 0) {
      // A child that ends early must not end the test with SIGPIPE.
      signal(SIGPIPE, SIG_IGN);
      for (size_t at = 0; at < how.input->size();) {
        const ssize_t n = write(in[1], how.input->data() + at, how.input->size() - at);
        if (n <= 0) break;
        at += size_t(n);
      }
    }
    // Closing the pipe tells the child that its input has ended.
    close(in[1]);
  }
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return outcome;
  }
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(how.timeout_ms);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (poll(fds, 2, int(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative fd, which marks a finished pipe. A hang-up is still read, since data
      // may remain before the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  // Pipes are still open here only when the deadline passed.
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return outcome;
    }
    // A child may close its outputs and run on, so it is killed at the same deadline and then
    // reaped.
    if (Clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.exit_code = -2;
      return outcome;
    }
    usleep(10000);
  }
}

}  // namespace veltrax::testing
