/*
 * Folds labelled items into one running 64-bit FNV-1a state, label before content, so the result
 * depends on the order of the calls.
 */
#include "simulation/run_digest.h"

#include <cstdio>

#include "platform/sim/sim_scheduler.h"

namespace veltrax::simulation {

void RunDigest::Feed(const std::string& bytes) {
  // Each item's length goes first, so no two sequences of items feed the
  // same bytes.
  const uint64_t size = bytes.size();
  // Low byte first whatever the host's byte order: a size of 258 feeds 2, 1, then six zeros.
  for (int i = 0; i < 8; ++i) {
    state_ ^= static_cast<uint8_t>(size >> (8 * i));
    state_ *= 0x100000001B3ull;
  }
  for (char c : bytes) {
    state_ ^= static_cast<uint8_t>(c);
    state_ *= 0x100000001B3ull;
  }
}

void RunDigest::Add(const std::string& label, const std::string& bytes) {
  Feed(label);
  Feed(bytes);
  if (!keep_text_) return;
  static const char kHex[] = "0123456789abcdef";
  text_ += label + " (" + std::to_string(bytes.size()) + " bytes):";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 32 == 0) text_ += "\n   ";
    text_ += ' ';
    // Without the cast, a byte such as 0xF0 could be a negative char and index before kHex.
    text_ += kHex[static_cast<uint8_t>(bytes[i]) >> 4];
    text_ += kHex[static_cast<uint8_t>(bytes[i]) & 15];
  }
  text_ += '\n';
}

void RunDigest::AddNumber(const std::string& label, int64_t value) {
  AddText(label, std::to_string(value));
}

void RunDigest::AddText(const std::string& label, const std::string& text) {
  Feed(label);
  Feed(text);
  if (keep_text_) text_ += label + ": " + text + "\n";
}

// Mixes a copy; state_ stays as it was, so items can still be added afterwards.
uint64_t RunDigest::Value() const { return platform::sim::Random::Mix(state_); }

std::string DigestHex(uint64_t digest) {
  // Sixteen digits and the terminating null; 255 gives 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

}  // namespace veltrax::simulation
