// A prebuilt frame file for the tests of whole calls: the frames a host
// hands a send of a table the library does not convert.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"

namespace veltrax::testing {

// One frame of `per_frame` 10-byte records per block, numbered from `first`.
inline std::string PrebuiltFrames(uint16_t table, uint32_t first, int frames, int per_frame) {
  std::string file;
  uint32_t n = first;
  for (int f = 0; f < frames; ++f) {
    std::array<uint8_t, kFrameBlockSize> block{};
    BuildFrameHeader(block.data(), table, 10, OpWrite, static_cast<uint16_t>(per_frame));
    for (int r = 0; r < per_frame; ++r) {
      uint8_t* record = block.data() + frame_layout::kPayload + r * 10;
      PutU32Le(record, n++);
      record[4] = 0xAB;
    }
    SealFrame(block.data());
    file.append(reinterpret_cast<const char*>(block.data()), block.size());
  }
  return file;
}

}  // namespace veltrax::testing
