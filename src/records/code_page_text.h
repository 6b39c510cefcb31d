// Text of the host's 8-bit code page and UTF-16, converted by the Env a
// line or a receive carries. Without an Env only ASCII converts: each other
// byte becomes U+FFFD, each other unit '?', as an unknown code page does.
#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace veltrax::records {

std::u16string AnsiToUtf16With(platform::Env* code_page, std::string_view bytes);
std::string Utf16ToAnsiWith(platform::Env* code_page, std::u16string_view units);

}  // namespace veltrax::records
