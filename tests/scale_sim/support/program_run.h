// Runs a program to its end as a user's shell would: in a chosen folder,
// with chosen environment variables, its standard output and standard error
// kept apart (POSIX only).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrax::testing {

struct ProgramRun {
  std::string working_dir;                               // empty: the test's own
  std::vector<std::pair<std::string, std::string>> env;  // set for the child
  std::vector<std::string> unset_env;                    // removed for the child
  int timeout_ms = 30000;
  // The child's standard input, written whole before its output is read (so
  // keep it below a pipe's 64 KiB); none: the test's own standard input.
  std::optional<std::string> input;
};

struct ProgramOutcome {
  int exit_code = -2;  // -1 when a signal ended it, -2 when it did not end in time
  std::string out;     // standard output
  std::string err;     // standard error
};

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const ProgramRun& how = {});

}  // namespace veltrax::testing
