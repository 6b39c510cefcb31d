// Whether a scale fills the checksums of its replies, learnt reply by reply.
// The protocol lets a scale leave a reply's CRC unfilled (zero, or any
// value), and such scales are in the field: a reply is never refused for its
// CRC alone. A scale whose replies' CRCs held many times in a row does fill
// them, though, and from then on a reply whose CRC fails was changed or
// mixed on the way, and is no answer. Pure logic, no I/O; one per row.
#pragma once

#include <cstdint>

namespace veltrax {

class ReplyChecksums {
 public:
  // Replies in a row whose CRC held before the scale counts as filling its
  // checksums. A scale that leaves the CRC zero matches the true one once in
  // 65,536 replies and one that stores it byte-swapped once in 256, so
  // sixteen chance matches in a row (1 in 2^128 at best) never happen, not
  // even across a receive of a hundred thousand records.
  static constexpr int kHeldInARowToTrust = 16;

  enum class Verdict {
    Holds,     // the CRC holds: the reply is whole, as the scale sent it
    Fails,     // the scale fills its checksums and this one fails: no answer
    Unproven,  // the CRC fails, and the scale is not known to fill it: the
               // reply stands on its structure alone
  };

  // Judges whether the CRC of a whole reply held, and counts it.
  Verdict Judge(bool crc_holds);

  // Whether the scale is known to fill its checksums.
  bool Trusted() const { return trusted_; }

 private:
  int held_in_a_row_ = 0;
  bool trusted_ = false;
};

}  // namespace veltrax
