// What the tool prints once a call is over, its summary: the result line and
// the rows that did not succeed, or the whole summary as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltrax/terminal_view.h"

namespace veltrax::tool {

struct CallSummary {
  std::string command;  // "send", "recv", ...
  int result = 0;       // the library's result code
  std::vector<RowSummary> rows;
  std::string reason;                 // why a job ended before any row ran, when known
  std::vector<std::string> warnings;  // the library's warnings of the call
};

// A worker state in plain English ("connect error"); any code.
std::string StateText(int32_t state);

// "veltrax: send ended with -1: ...", then one line per row that did not
// succeed, with what its status said.
std::string SummaryText(const CallSummary& report, bool quiet);

// {"command":..,"result":..,"exit_code":..,"meaning":..,"rows":[..]}
std::string SummaryJson(const CallSummary& report);

}  // namespace veltrax::tool
