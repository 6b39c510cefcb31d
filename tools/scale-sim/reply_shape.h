// What the faults make of an answer before it goes out: the status and
// record it carries, and the bytes of the reply built from it.
#pragma once

#include <cstdint>
#include <random>

#include "faults.h"
#include "sim_frame.h"
#include "sim_tables.h"

namespace veltrax::sim {

// The answer to request as status=, end-with-record and pad change it.
// tables: the scale's, for the size of a record of zeros.
TableAnswer ShapeAnswer(const Frame& request, TableAnswer answer, const Faults& faults,
                        const Tables& tables);

// Shapes the bytes of one reply. One per session: it draws from its own
// sequences, so a run's replies are the same from one run to the next.
class ReplyShaper {
 public:
  explicit ReplyShaper(uint32_t seed);

  // reply: a ReplyMark and a sealed frame, or the plain frame of a login
  // answer; request: the frame it answers.
  Bytes Shape(Bytes reply, const Frame& request, bool plain, const Faults& faults);

 private:
  void Mangle(Bytes& reply);

  std::mt19937 hostile_random_;
  std::mt19937 fields_random_;
};

}  // namespace veltrax::sim
