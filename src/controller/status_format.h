// A formatter for status texts whose format comes from Language.ini, so it
// must take any text safely: only "%d" and "%%" are understood.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace veltrax {

// "%d" takes the next argument in decimal, or prints nothing once the
// arguments are used up; "%%" is one percent sign; any other '%' stays as it is.
std::u16string FormatStatus(std::u16string_view format, std::initializer_list<int32_t> args);

}  // namespace veltrax
