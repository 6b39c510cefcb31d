// The separator that plays the backslash's role in ApplicationPath and tmp.
#pragma once

namespace veltrax::platform {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

}  // namespace veltrax::platform
