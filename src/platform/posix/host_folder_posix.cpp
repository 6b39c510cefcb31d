// The host's folder from the kernel's link to the running executable.
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/posix/codepage_posix.h"
#include "platform/system/host_folder.h"

namespace veltrax::platform {

// Reads the link to the running executable and returns its folder with the trailing slash,
// "/opt/app/" for "/opt/app/host", or an empty string on failure.
std::u16string HostExecutableFolder() {
  std::string target(4096, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", &target[0], target.size());
    if (n < 0) return {};
    // readlink cuts a long target without an error, so a completely filled buffer counts as cut
    // and is doubled.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    target.resize(target.size() * 2);
  }
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {};
  return AnsiToUtf16(std::string_view(target).substr(0, slash + 1));
}

}  // namespace veltrax::platform
