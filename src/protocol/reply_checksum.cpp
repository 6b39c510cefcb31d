#include "protocol/reply_checksum.h"

#include "protocol/transfer_frame.h"

namespace veltrax {

ReplyChecksums::Verdict ReplyChecksums::Judge(const uint8_t* reply) {
  if (ReplyCrcHolds(reply)) {
    if (++held_in_a_row_ >= kHeldInARowToTrust) trusted_ = true;
    return Verdict::Holds;
  }
  held_in_a_row_ = 0;
  return trusted_ ? Verdict::Fails : Verdict::Unproven;
}

}  // namespace veltrax
