// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// Worker threads that run on their own: nobody joins them or keeps a handle.
#pragma once

#include <functional>

namespace veltrax::platform {

// Starts body on a new detached thread. The thread holds a reference on the
// library until it ends (FreeLibraryAndExitThread on Windows; on POSIX a
// dlopen reference that the C library drops after the thread's function has
// returned), so a host may unload the library while a stopped job's workers
// are still finishing: it stays mapped until the last of them ends. Returns
// false when no thread could be created (body is then not run).
bool StartDetachedThread(std::function<void()> body);

}  // namespace veltrax::platform
