// Pauses the calling thread.
#include <windows.h>

#include "platform/system/sleep.h"

namespace veltrax::platform {

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace veltrax::platform
