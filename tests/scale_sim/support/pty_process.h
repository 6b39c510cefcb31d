// Runs a program on a pseudo-terminal, so tests see it as a user at a
// terminal would: it may redraw in place, and keys typed into the terminal
// (Ctrl-C, Enter) reach it through the terminal's line discipline. Standard
// output and standard error both arrive on the terminal (POSIX only).
#pragma once

#include <string>
#include <vector>

namespace veltrax::testing {

class PtyProcess {
 public:
  PtyProcess() = default;
  ~PtyProcess();  // kills a child still running and reaps it
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  bool Start(const std::string& program, const std::vector<std::string>& args, int columns = 120);
  // Types bytes into the terminal ("\x03" is Ctrl-C, "\r" is Enter).
  bool Type(const std::string& bytes);
  // Reads output until it holds text after byte offset `from`, or timeout_ms
  // pass; true when it does.
  bool WaitFor(const std::string& text, int timeout_ms, size_t from = 0);
  // Everything the program wrote so far.
  const std::string& Output() const { return output_; }
  // The exit code once the program ended normally (reading its output
  // meanwhile); -1 when a signal ended it, -2 when it did not end in time.
  int Wait(int timeout_ms);

 private:
  // Moves what is ready on the terminal into output_, waiting up to ms.
  void Pump(int ms);

  int pid_ = -1;
  int master_ = -1;
  std::string output_;
};

}  // namespace veltrax::testing
