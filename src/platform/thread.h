// Worker threads that run on their own: nobody joins them or keeps a handle.
#pragma once

#include <functional>

namespace veltrax::platform {

// Starts body on a new detached thread. On Windows the thread holds a
// reference on the library until it ends, so a host may unload the library
// while a stopped job's workers are still finishing. Returns false when no
// thread could be created (body is then not run).
bool StartDetachedThread(std::function<void()> body);

}  // namespace veltrax::platform
