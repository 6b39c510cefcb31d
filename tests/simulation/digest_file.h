// The file of a seed range's digests (run_digest.h), written once from the
// runs of one version of the code and compared with the runs of another.
// Its lines: "block FIRST LAST HEX", the digest of the 1,000 seeds'
// digests in order (64 bits, so a change anywhere in the block shows);
// and "SEED TAG TAG ...", the first 8 hex digits of the digests of 20
// seeds from SEED ("-" for a seed without one), so that the seeds that
// changed can be named. Lines starting with # are comments.
#pragma once

#include <cstdio>

namespace veltrax::simulation {

// Reads "digest SEED HEX" lines (others are skipped) and writes the file.
int WriteDigestFile(std::FILE* in, std::FILE* out);

// Reads "digest SEED HEX" lines and compares them with the file at path:
// prints whether they are the same and, when not, the first seeds that
// differ. Returns 0 when every seed and block both hold is the same, 1 when
// one differs, 2 when the file cannot be read.
int CompareDigests(std::FILE* in, const char* path, std::FILE* out);

}  // namespace veltrax::simulation
