// The test overrides of the tick counter and the clock; the system sources
// live in posix/ and win32/.
#include "platform/ticks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace veltrax::platform {
namespace {

// Every worker reads the counter for each frame it sends, so a read takes
// no lock: it loads one pointer, null while no test override is set. A
// source once set is kept to the end of the process, so a reader that
// loaded it just before a test swapped it still calls a live function.
template <typename Result>
class Source {
 public:
  using Function = std::function<Result()>;

  // Readers from here on take the system's source.
  ~Source() { current_.store(nullptr, std::memory_order_release); }

  const Function* Current() const { return current_.load(std::memory_order_acquire); }

  void Set(Function source) {
    std::lock_guard<std::mutex> hold(lock_);
    const Function* next = nullptr;
    if (source) {
      kept_.push_back(std::make_unique<const Function>(std::move(source)));
      next = kept_.back().get();
    }
    current_.store(next, std::memory_order_release);
  }

 private:
  std::atomic<const Function*> current_{nullptr};
  std::mutex lock_;  // writers only
  std::vector<std::unique_ptr<const Function>> kept_;
};

// Destroyed when the library unloads or the process exits, so that neither
// leaves the kept overrides behind: unloading waits for every worker (each
// holds the library), and only tests set an override.
Source<uint32_t>& Ticks() {
  static Source<uint32_t> source;
  return source;
}

Source<LocalDateTime>& Clock() {
  static Source<LocalDateTime> source;
  return source;
}

}  // namespace

uint32_t TickCount() {
  if (const auto* source = Ticks().Current()) return (*source)();
  return SystemTickCount();
}

void SetTickSourceForTests(std::function<uint32_t()> source) { Ticks().Set(std::move(source)); }

LocalDateTime LocalNow() {
  if (const auto* source = Clock().Current()) return (*source)();
  return SystemLocalNow();
}

void SetClockSourceForTests(std::function<LocalDateTime()> source) {
  Clock().Set(std::move(source));
}

}  // namespace veltrax::platform
