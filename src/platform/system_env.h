// The process's real side of the Env: the system itself. Taken only where a
// call enters the library (the exported functions) and by a tool's main();
// everything below gets its Env handed down.
#pragma once

#include "platform/env.h"

namespace veltrax::platform {

// One per process, alive until it ends (workers of a stopped call may
// outlive the call that started them).
Env& SystemEnv();

}  // namespace veltrax::platform
