// Typed values on top of INI text: a value that does not read as the key's
// type gives the key's default. Numbers are decimal and locale-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrax::settings {

// The whole text (blanks at both ends allowed) as a decimal 32-bit integer
// with an optional sign; nothing when it does not read as one.
std::optional<int32_t> ParseInt32(std::u16string_view text);
std::optional<int64_t> ParseInt64(std::u16string_view text);

// Booleans read as integers, non-zero true.
std::optional<bool> ParseBool(std::u16string_view text);

// ScaleID: a signed 64-bit decimal; not a number or above 4294967295 gives
// 0, otherwise its low 32 bits (so -1 gives 4294967295).
uint32_t ParseScaleId(std::u16string_view text);

}  // namespace veltrax::settings
