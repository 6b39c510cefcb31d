/*
 * Keeps one state per process, built at first use, and fills its folder only while empty.
 */
#include "exports/library_state.h"

namespace veltrax {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

void ResolveApplicationPath(platform::Env& env) {
  LibraryState& lib = Library();
  if (lib.application_path.empty()) lib.application_path = env.HostExecutableFolder();
}

}  // namespace veltrax
