// Tick counters for tests: an Env whose counter is the test's own function
// (the system's side otherwise), and one whose counter runs a number of
// times faster than real time. The library's own time-outs stay as they are
// and pass sooner.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/env_wrapper.h"
#include "platform/system_env.h"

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

// The system's counter, speed times faster from the moment it is made.
inline std::function<uint32_t()> FasterTicks(int speed) {
  const uint32_t base = platform::SystemEnv().TickCount();
  const auto start = std::chrono::steady_clock::now();
  return [base, start, speed] {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    return base + static_cast<uint32_t>(real * speed);
  };
}

class FastTicksEnv : public TickSourceEnv {
 public:
  explicit FastTicksEnv(int speed) : TickSourceEnv(FasterTicks(speed)) {}
};

}  // namespace veltrax::testing
