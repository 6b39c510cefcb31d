// A wait for a socket that also ends on a stop signal, where the side has
// no handle to wait on for the signal: the flag is looked at before each
// slice of the wait.
#pragma once

#include <cstdint>

#include "platform/stop_signal.h"

namespace veltrax::platform {

// wait(ms) waits for the socket: positive when ready, 0 after ms, negative
// on an error. Returns what the wait gave, or 0 once stop is raised.
template <typename Wait>
int SlicedWait(const StopSignal* stop, uint32_t milliseconds, uint32_t slice_ms, Wait wait) {
  uint32_t left = milliseconds;
  for (;;) {
    if (stop != nullptr && stop->Raised()) return 0;
    const uint32_t slice = stop == nullptr || left < slice_ms ? left : slice_ms;
    const int ready = wait(slice);
    if (ready != 0 || slice == left) return ready;
    left -= slice;
  }
}

}  // namespace veltrax::platform
