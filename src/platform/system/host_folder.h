// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// The folder of the host's executable file.
#pragma once

#include <string>

namespace veltrax::platform {

// The folder of the running executable, ending with kPathSeparator; empty
// when it cannot be learned.
std::u16string HostExecutableFolder();

}  // namespace veltrax::platform
