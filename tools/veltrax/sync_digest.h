// The digest a sync keeps for each record a scale holds: SHA-256 of the
// record bytes the converter sends, its first 16 bytes in hex. A changed
// record that kept its digest would never be sent again, so the digest is
// a cryptographic one rather than a checksum.
#pragma once

#include <string>

namespace veltrax::tool {

inline constexpr size_t kRecordDigestHexSize = 32;

// 32 lowercase hex digits; no state, any thread.
std::string RecordDigest(const std::string& bytes);

}  // namespace veltrax::tool
