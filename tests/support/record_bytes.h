// A record a scale might return, built field by field at given offsets, for
// the tests of line writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/byte_order.h"

namespace veltrax::testing {

class RecordBytes {
 public:
  explicit RecordBytes(size_t size) : bytes_(size, 0) {}

  RecordBytes& I32(size_t at, int32_t value) {
    PutI32Le(&bytes_.at(at + 3) - 3, value);
    return *this;
  }
  // Raw bytes: 8-bit text in the code page, a packed date-time, fill.
  RecordBytes& Bytes(size_t at, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes_.at(at + i) = static_cast<uint8_t>(bytes[i]);
    return *this;
  }
  RecordBytes& Utf16(size_t at, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) PutU16Le(&bytes_.at(at + 2 * i + 1) - 1, text[i]);
    return *this;
  }

  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace veltrax::testing
