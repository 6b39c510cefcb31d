// Runs the tick counter a number of times faster than real time while it
// lives, so that the protocol's time-outs pass sooner in a test; the
// library's own values stay as they are.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ticks.h"

namespace veltrax::testing {

class FastTicks {
 public:
  explicit FastTicks(int speed) {
    if (speed <= 1) return;
    const uint32_t base = platform::SystemTickCount();
    const auto start = std::chrono::steady_clock::now();
    platform::SetTickSourceForTests([base, start, speed] {
      const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
      return base + static_cast<uint32_t>(real * speed);
    });
  }
  ~FastTicks() { platform::SetTickSourceForTests(nullptr); }
  FastTicks(const FastTicks&) = delete;
  FastTicks& operator=(const FastTicks&) = delete;
};

}  // namespace veltrax::testing
