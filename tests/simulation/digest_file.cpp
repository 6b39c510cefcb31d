/*
 * Reads seed digests from a stream into a map sorted by seed, then either writes them as a compact
 * record or checks them against such a record. Both paths build block digests with the same
 * function, so a record stays comparable only while the block size, the tag length and the order
 * of seeds within a block are unchanged. Seeds are compared by a shortened tag, complete blocks by
 * a digest over the full digests.
 */
#include "simulation/digest_file.h"

#include <cinttypes>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "simulation/run_digest.h"

namespace veltrax::simulation {
namespace {

constexpr uint64_t kBlockSeeds = 1000;
constexpr uint64_t kSeedsPerLine = 20;
constexpr size_t kTagDigits = 8;
constexpr size_t kSeedsNamed = 20;

using Digests = std::map<uint64_t, std::string>;  // seed -> 16 hex digits

// A seed that appears twice keeps its last digest. Only the length of the hex word is checked, not
// its characters.
Digests ReadDigestLines(std::FILE* in) {
  Digests digests;
  char line[256];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    unsigned long long seed = 0;
    char hex[32] = {};
    // The width 31 leaves room in hex for the terminating NUL.
    if (std::sscanf(line, "digest %llu %31s", &seed, hex) == 2 && std::strlen(hex) == 16)
      digests[seed] = hex;
  }
  return digests;
}

// Blocks start at 1, 1001, 2001 and so on: seed 1000 gives 999 / 1000 * 1000 + 1 = 1, seed 1001
// gives 1001. The subtraction is unsigned, so seed must be at least 1.
uint64_t BlockFirst(uint64_t seed) { return (seed - 1) / kBlockSeeds * kBlockSeeds + 1; }

// The digest of a whole block's digests, or nothing when one is missing.
bool BlockDigest(const Digests& digests, uint64_t first, std::string* hex) {
  RunDigest block(false);
  for (uint64_t seed = first; seed < first + kBlockSeeds; ++seed) {
    auto it = digests.find(seed);
    // On a gap hex is left untouched, so callers must test the result before using it.
    if (it == digests.end()) return false;
    block.AddText(std::to_string(seed), it->second);
  }
  *hex = DigestHex(block.Value());
  return true;
}

struct Recorded {
  std::map<uint64_t, std::string> tags;                         // seed -> 8 hex digits
  std::map<uint64_t, std::pair<uint64_t, std::string>> blocks;  // first -> (last, hex)
};

// Returns false only when the file cannot be opened; a block line without its three values is
// skipped.
bool ReadRecorded(const char* path, Recorded* recorded) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first_word;
    words >> first_word;
    if (first_word == "block") {
      uint64_t first = 0, last = 0;
      std::string hex;
      if (words >> first >> last >> hex) recorded->blocks[first] = {last, hex};
      continue;
    }
    uint64_t seed = std::strtoull(first_word.c_str(), nullptr, 10);
    std::string tag;
    while (words >> tag) {
      // A "-" stores no tag but still uses up its seed number, which keeps the tags after it on
      // the right seeds.
      if (tag != "-") recorded->tags[seed] = tag;
      ++seed;
    }
  }
  return true;
}

}  // namespace

int WriteDigestFile(std::FILE* in, std::FILE* out) {
  const Digests digests = ReadDigestLines(in);
  if (digests.empty()) {
    std::fprintf(stderr, "no digest lines read\n");
    return 1;
  }
  std::fprintf(out,
               "# Digests of the simulation's runs, seeds %" PRIu64 " to %" PRIu64
               " (tests/simulation/digest_file.h tells the lines).\n"
               "# Written by: scripts/simulate.sh --digests SEEDS [FIRST] > FILE\n",
               digests.begin()->first, digests.rbegin()->first);
  uint64_t block = 0;
  // Seeds 1 to 45 give lines starting at 1, 21 and 41, the last with five tags.
  for (uint64_t seed = digests.begin()->first; seed <= digests.rbegin()->first;
       seed += kSeedsPerLine) {
    // Block starts are never 0, so the first line always enters here. A block only partly in the
    // range gets tag lines but no block line.
    if (BlockFirst(seed) != block) {
      block = BlockFirst(seed);
      std::string hex;
      if (BlockDigest(digests, block, &hex))
        std::fprintf(out, "block %" PRIu64 " %" PRIu64 " %s\n", block, block + kBlockSeeds - 1,
                     hex.c_str());
    }
    std::string line = std::to_string(seed);
    for (uint64_t s = seed; s < seed + kSeedsPerLine && s <= digests.rbegin()->first; ++s) {
      auto it = digests.find(s);
      line += ' ';
      line += it == digests.end() ? std::string("-") : it->second.substr(0, kTagDigits);
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  return 0;
}

int CompareDigests(std::FILE* in, const char* path, std::FILE* out) {
  Recorded recorded;
  if (!ReadRecorded(path, &recorded)) {
    std::fprintf(out, "digests: cannot read %s\n", path);
    return 2;
  }
  const Digests digests = ReadDigestLines(in);
  std::vector<uint64_t> differing;
  uint64_t compared = 0, unrecorded = 0;
  // Walks this run's seeds in ascending order, so differing is sorted and the seeds named later
  // are the lowest. Recorded seeds that this run lacks are not reported.
  for (const auto& [seed, hex] : digests) {
    auto tag = recorded.tags.find(seed);
    if (tag == recorded.tags.end()) {
      ++unrecorded;
      continue;
    }
    ++compared;
    if (hex.compare(0, kTagDigits, tag->second) != 0) differing.push_back(seed);
  }
  std::vector<std::string> blocks_apart;
  uint64_t blocks_compared = 0;
  for (const auto& [first, block] : recorded.blocks) {
    std::string hex;
    // A block this run did not cover completely cannot be recomputed, so it counts neither as the
    // same nor as different.
    if (!BlockDigest(digests, first, &hex)) continue;
    ++blocks_compared;
    if (hex != block.second)
      blocks_apart.push_back(std::to_string(first) + ".." + std::to_string(block.first));
  }
  // With no seed or block in common both lists are empty too: the text then reports 0 seeds and
  // the result is 0.
  if (differing.empty() && blocks_apart.empty()) {
    std::fprintf(out,
                 "digests: %" PRIu64 " seeds the same as recorded in %s (%" PRIu64
                 " whole blocks of %" PRIu64 ")",
                 compared, path, blocks_compared, kBlockSeeds);
    if (unrecorded > 0) std::fprintf(out, "; %" PRIu64 " seeds not recorded there", unrecorded);
    std::fprintf(out, "\n");
    return 0;
  }
  std::fprintf(out, "digests differ from %s: %zu of %" PRIu64 " seeds", path, differing.size(),
               compared);
  if (!differing.empty()) {
    std::fprintf(out, "; the first:");
    for (size_t i = 0; i < differing.size() && i < kSeedsNamed; ++i)
      std::fprintf(out, " %" PRIu64, differing[i]);
  }
  std::fprintf(out, "\n");
  // A digest that changed only after its eighth digit keeps its tag but changes its block's
  // digest, so blocks can be listed here with no seed named above.
  if (!blocks_apart.empty()) {
    std::fprintf(out, "  blocks whose digest differs:");
    for (const std::string& b : blocks_apart) std::fprintf(out, " %s", b.c_str());
    std::fprintf(out, "%s\n",
                 differing.empty() ? " (no seed's tag differs: look at each seed of them)" : "");
  }
  std::fprintf(out,
               "  what went into a seed's digest: scripts/simulate.sh --digest-text SEED (diff "
               "it with the same on the recorded version)\n");
  return 1;
}

}  // namespace veltrax::simulation
