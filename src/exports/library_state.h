// Library-wide state kept between calls: the application folder and the
// dialog's show flag. Used only under LibraryCallLock (transfer_call.h).
#pragma once

#include <string>

#include "platform/env.h"

namespace veltrax {

struct LibraryState {
  std::u16string application_path;  // empty, or ends with the path separator
  bool show_dialog = true;
};

LibraryState& Library();

// Fills an empty ApplicationPath from the host executable's folder.
// An empty ApplicationPath becomes the folder of the host's executable.
void ResolveApplicationPath(platform::Env& env);

}  // namespace veltrax
