// The test overrides of the tick counter and the clock; the system sources
// live in posix/ and win32/.
#include "platform/ticks.h"

#include <memory>
#include <mutex>

namespace veltrax::platform {
namespace {

// Workers read the counter while a test may swap it, so the source is held
// by shared pointer and copied under the lock; the call runs outside it.
std::mutex source_lock;
std::shared_ptr<std::function<uint32_t()>> tick_source;
std::shared_ptr<std::function<LocalDateTime()>> clock_source;

template <typename T>
std::shared_ptr<T> Current(const std::shared_ptr<T>& source) {
  std::lock_guard<std::mutex> hold(source_lock);
  return source;
}

}  // namespace

uint32_t TickCount() {
  if (auto source = Current(tick_source)) return (*source)();
  return SystemTickCount();
}

void SetTickSourceForTests(std::function<uint32_t()> source) {
  auto next = source ? std::make_shared<std::function<uint32_t()>>(std::move(source)) : nullptr;
  std::lock_guard<std::mutex> hold(source_lock);
  tick_source = std::move(next);
}

LocalDateTime LocalNow() {
  if (auto source = Current(clock_source)) return (*source)();
  return SystemLocalNow();
}

void SetClockSourceForTests(std::function<LocalDateTime()> source) {
  auto next =
      source ? std::make_shared<std::function<LocalDateTime()>>(std::move(source)) : nullptr;
  std::lock_guard<std::mutex> hold(source_lock);
  clock_source = std::move(next);
}

}  // namespace veltrax::platform
