// Runs a program as a child process with its standard output on a pipe, so
// tests can read the lines it prints and stop it with a signal (POSIX only).
#pragma once

#include <string>
#include <vector>

namespace veltrax::testing {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // kills a child still running and reaps it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& args);
  // The next line of standard output without its line end; false when none
  // came within timeout_ms or the output ended.
  bool ReadLine(std::string* line, int timeout_ms);
  // Everything left on standard output until it closes (waits up to timeout_ms).
  std::string ReadRest(int timeout_ms);
  void Terminate();  // SIGTERM
  void Interrupt();  // SIGINT
  void Signal(int signal_number);
  // The exit code once the child ended normally; -1 when it was killed by a
  // signal, -2 when it did not end within timeout_ms.
  int Wait(int timeout_ms);

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

}  // namespace veltrax::testing
