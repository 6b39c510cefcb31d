// A UTF-16 text as ASCII for a test's output: printable characters as they
// are, every other unit as \uXXXX. Plain C++, for the Windows host programs
// too.
#pragma once

#include <cstdio>
#include <string>

namespace veltrax::testing {

inline std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

}  // namespace veltrax::testing
