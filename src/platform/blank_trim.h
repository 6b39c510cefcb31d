// Text that came from a fixed-width field or an INI value loses the blanks,
// control bytes and NUL padding at its ends (every byte 0..32), as the
// scales and the relay compare such fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrax::platform {

inline constexpr uint8_t kLastBlankByte = 32;

inline std::string_view TrimBlankBytes(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<uint8_t>(text[begin]) <= kLastBlankByte) ++begin;
  while (end > begin && static_cast<uint8_t>(text[end - 1]) <= kLastBlankByte) --end;
  return text.substr(begin, end - begin);
}

// The same after the text is cut to bound bytes: a field of bound bytes
// holds only those.
inline std::string_view TrimBlankBytes(std::string_view text, size_t bound) {
  return TrimBlankBytes(text.substr(0, bound));
}

}  // namespace veltrax::platform
