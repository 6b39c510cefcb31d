/*
 * Counts CRC matches in a row; a mismatch restarts the count but leaves trusted_ set once earned.
 */
#include "protocol/reply_checksum.h"

namespace veltrax {

ReplyChecksums::Verdict ReplyChecksums::Judge(bool crc_holds) {
  if (crc_holds) {
    if (++held_in_a_row_ >= kHeldInARowToTrust) trusted_ = true;
    return Verdict::Holds;
  }
  held_in_a_row_ = 0;
  return trusted_ ? Verdict::Fails : Verdict::Unproven;
}

}  // namespace veltrax
