// A pause that resumes after signals until the whole time has passed.
#include <errno.h>
#include <time.h>

#include "platform/system/sleep.h"

namespace veltrax::platform {

void SleepMs(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace veltrax::platform
