// UTF-8 <-> UTF-16, the same on every platform (for terminals, logs and tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrax::platform {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// A number in decimal digits, with a minus sign when negative.
std::u16string DecimalUtf16(int64_t value);

}  // namespace veltrax::platform
