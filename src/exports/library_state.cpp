#include "exports/library_state.h"

#include "platform/host_folder.h"

namespace veltrax {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

void ResolveApplicationPath() {
  LibraryState& lib = Library();
  if (lib.ApplicationPath.empty()) lib.ApplicationPath = platform::HostExecutableFolder();
}

}  // namespace veltrax
