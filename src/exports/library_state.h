// Library-wide state kept between calls: the application folder and the
// dialog's show flag. Used only under LibraryCallLock (transfer_call.h).
#pragma once

#include <string>

namespace veltrax {

struct LibraryState {
  std::u16string ApplicationPath;  // empty, or ends with the path separator
  bool ShowDialog = true;
};

LibraryState& Library();

// Fills an empty ApplicationPath from the host executable's folder.
void ResolveApplicationPath();

}  // namespace veltrax
