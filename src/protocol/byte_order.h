// Little-endian fields of frames and records, read and written byte by byte so
// that no layout depends on the host's byte order or alignment.
#pragma once

#include <cstdint>

namespace veltrax {

inline uint16_t GetU16Le(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (static_cast<uint16_t>(at[1]) << 8));
}

inline uint32_t GetU32Le(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

inline int32_t GetI32Le(const uint8_t* at) { return static_cast<int32_t>(GetU32Le(at)); }

inline void PutU16Le(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32Le(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutI32Le(uint8_t* at, int32_t value) { PutU32Le(at, static_cast<uint32_t>(value)); }

}  // namespace veltrax
