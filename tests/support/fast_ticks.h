// Tick counters for tests: an Env whose counter is the test's own function
// (the system's side otherwise), and a guard that runs the process's counter
// a number of times faster than real time while it lives, for tests that go
// through the exported functions, which take the system's side. Either way
// the library's own time-outs stay as they are and pass sooner.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "platform/ticks.h"

namespace veltrax::testing {

class TickSourceEnv : public platform::EnvWrapper {
 public:
  explicit TickSourceEnv(std::function<uint32_t()> source,
                         platform::Env& target = platform::SystemEnv())
      : EnvWrapper(target), source_(std::move(source)) {}

  uint32_t TickCount() override { return source_(); }

 private:
  std::function<uint32_t()> source_;
};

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
