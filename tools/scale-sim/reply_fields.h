// What a scale may put in the parts of its replies the library does not
// read: the CRC (the protocol lets a scale leave it unfilled), the low
// twelve bits of Operation, the reserved bytes, and the login record's
// fields beside LoginResult. Used by scale-sim's faults and by the
// simulation's scales.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "sim_frame.h"

namespace veltrax::sim {

enum class ReplyCrc {
  Right,     // as the protocol computes it
  Zero,      // never filled
  Swapped,   // the right value, low byte first
  Constant,  // the same value in every reply
  Random,    // any value
};

// The value Constant stores.
inline constexpr uint16_t kConstantReplyCrc = 0xA55A;

// How the uninterpreted fields are filled: left as built, or every byte of
// them set to a value (0x00 or 0xFF, say), or to random bytes.
struct ReplyFill {
  enum class Mode { AsBuilt, Value, Random };
  Mode mode = Mode::AsBuilt;
  uint16_t value = 0;
};

// Rewrites the uninterpreted parts of a reply the simulator built: frame_at
// is the offset of its StartMark (1 behind a ReplyMark, 0 for the relay's
// plain login answer), login says the frame is a login answer. The fields
// are filled first and the CRC is then computed anew and stored as crc says.
void RewriteUninterpreted(Bytes& reply, size_t frame_at, bool login, const ReplyFill& fill,
                          ReplyCrc crc, std::mt19937& random);

// Stores a CRC as crc says at frame[crc_at], computed over the bytes between
// the StartMark and it (for a reply whose Length says otherwise, too).
void StoreReplyCrc(uint8_t* frame, size_t crc_at, ReplyCrc crc, std::mt19937& random);

// Parses "right", "zero", "swapped", "constant" or "random".
bool ParseReplyCrc(const std::string& text, ReplyCrc* out);
// Parses a decimal value up to 65535, or "random".
bool ParseReplyFill(const std::string& text, ReplyFill* out);

}  // namespace veltrax::sim
