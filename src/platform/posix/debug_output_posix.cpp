// Debug lines go to standard error in one write each, so that lines of
// several threads do not interleave.
#include <cstdio>

#include "platform/system/debug_output.h"

namespace veltrax::platform {

void WriteDebugLine(const std::string& text) {
  const std::string line = "veltrax: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace veltrax::platform
