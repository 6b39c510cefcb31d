// Section and key names of both INI readers match as the system's profile
// functions match them: ASCII letters without regard to case, every other
// unit as it stands.
#pragma once

#include <string>

namespace veltrax::platform {

inline char16_t FoldIniName(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

inline bool SameIniName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldIniName(a[i]) != FoldIniName(b[i])) return false;
  }
  return true;
}

}  // namespace veltrax::platform
