// The worker's last facts for its row's reason: the frame it was on, its
// attempts and reconnections, the status the scale answered, the file that
// would not open. A worker notes them through its report (WorkerReporter's
// Detail) just before its final report; the controller keeps the last note
// of each row of the current job only. Here: the sentence for a message
// whose attempts ran out.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax {

// What a worker notes when a message's attempts ran out: "no valid answer to
// WHAT in 5 attempts and 2 reconnections (3 replies were not valid, 1 reply
// was an earlier record again)".
struct AttemptCounts {
  int attempts = 0;
  int reconnections = 0;
  int not_valid = 0;  // replies that were no replies (mark, size, checksum)
  int stale = 0;      // valid replies that answered an earlier message
};
std::string NoAnswerDetail(const std::string& what, const AttemptCounts& counts);

}  // namespace veltrax
