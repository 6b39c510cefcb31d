#include "exports/library_state.h"

namespace veltrax {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

void ResolveApplicationPath(platform::Env& env) {
  LibraryState& lib = Library();
  if (lib.ApplicationPath.empty()) lib.ApplicationPath = env.HostExecutableFolder();
}

}  // namespace veltrax
