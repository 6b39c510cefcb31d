// fork, exec and two pipes behind RunProgram.
#include "scale_sim/support/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace veltrax::testing {
namespace {

// The child's environment: this process's, less the names removed or set,
// plus those set.
std::vector<std::string> ChildEnvironment(const ProgramRun& how) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool dropped = false;
    for (const std::string& unset : how.unset_env) dropped = dropped || unset == name;
    for (const auto& set : how.env) dropped = dropped || set.first == name;
    if (!dropped) entries.push_back(text);
  }
  for (const auto& [name, value] : how.env) entries.push_back(name + "=" + value);
  return entries;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// pid and every process below it, parents first.
std::vector<pid_t> ProcessTree(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (size_t at = 0; at < tree.size(); ++at) {
    const std::string tasks = "/proc/" + std::to_string(tree[at]) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) continue;
    while (const dirent* task = readdir(dir)) {
      if (task->d_name[0] == '.') continue;
      const std::string children = ReadText(tasks + "/" + task->d_name + "/children");
      for (const char* p = children.c_str(); *p != '\0';) {
        char* end = nullptr;
        const long child = std::strtol(p, &end, 10);
        if (end == p) break;
        tree.push_back(static_cast<pid_t>(child));
        p = end;
      }
    }
    closedir(dir);
  }
  return tree;
}

// What each process of a program that did not end in time was doing: its
// command line, its state and, where gdb is at hand, every thread's stack.
// Printed at once, so the test's output names the wait however the test
// reports its failure.
void DescribeHung(const std::vector<pid_t>& tree, int timeout_ms) {
  std::fprintf(stderr, "RunProgram: the program did not end within %d ms; its processes:\n",
               timeout_ms);
  const bool gdb = access("/usr/bin/gdb", X_OK) == 0;
  for (pid_t pid : tree) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string command = ReadText(proc + "/cmdline");
    for (char& c : command) {
      if (c == '\0') c = ' ';
    }
    const std::string status = ReadText(proc + "/status");
    const size_t state = status.find("State:");
    std::fprintf(stderr, "== pid %d: %s\n%s\n", static_cast<int>(pid), command.c_str(),
                 state == std::string::npos
                     ? ""
                     : status.substr(state, status.find('\n', state) - state).c_str());
    if (!gdb) continue;
    const std::string run = "timeout 60 /usr/bin/gdb -batch -nx -p " + std::to_string(pid) +
                            " -ex 'thread apply all bt' 2>&1";
    if (FILE* out = popen(run.c_str(), "r")) {
      char line[1024];
      while (std::fgets(line, sizeof line, out) != nullptr) std::fputs(line, stderr);
      pclose(out);
    }
  }
  std::fflush(stderr);
}

}  // namespace

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const ProgramRun& how) {
  ProgramOutcome outcome;
  // Everything the child needs is made before the fork: between fork and
  // exec a threaded process may only make async-signal-safe calls (an
  // allocator lock held by another thread at the fork is never released in
  // the child). The pipes are closed on exec, so that a program another
  // thread starts meanwhile holds none of their ends open.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment = ChildEnvironment(how);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return outcome;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return outcome;
  }
  int in[2] = {-1, -1};
  if (how.input && pipe2(in, O_CLOEXEC) != 0) {
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    return outcome;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (how.input) dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!how.working_dir.empty() && chdir(how.working_dir.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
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
    if (poll(fds, 2, int(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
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
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return outcome;
    }
    if (Clock::now() >= until) {
      // The whole tree goes: a shell's command left behind would run on.
      const std::vector<pid_t> tree = ProcessTree(pid);
      DescribeHung(tree, how.timeout_ms);
      for (pid_t p : tree) kill(p, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.exit_code = -2;
      return outcome;
    }
    usleep(10000);
  }
}

}  // namespace veltrax::testing
