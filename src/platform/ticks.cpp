// The test overrides of the tick counter and the clock; the system sources
// live in posix/ and win32/.
#include "platform/ticks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrax::platform {
namespace {

// Every worker reads the counter for each frame it sends, so a read takes
// no lock: it loads one pointer, null while no test override is set. A
// source once set is kept until the library unloads, so a reader that
// loaded it just before a test swapped it still calls a live function.
template <typename Result>
class Source {
 public:
  using Function = std::function<Result()>;

  // Readers from here on take the system's source; a reader still inside
  // an override is waited for before the overrides go. (Detached workers
  // of a test may still read the counter while the process exits.)
  ~Source() {
    current_.store(nullptr);
    while (calls_.load() != 0) std::this_thread::yield();
  }

  // The override's value, or nothing while none is set. Without one a read
  // costs one atomic load; with one, it is counted so that the destructor
  // never frees a function that is being called.
  bool Call(Result& out) {
    if (current_.load(std::memory_order_acquire) == nullptr) return false;
    calls_.fetch_add(1);
    const Function* source = current_.load();
    if (source != nullptr) out = (*source)();
    calls_.fetch_sub(1);
    return source != nullptr;
  }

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
  std::atomic<int> calls_{0};  // readers inside an override
  std::mutex lock_;            // writers only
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
  uint32_t ticks = 0;
  return Ticks().Call(ticks) ? ticks : SystemTickCount();
}

void SetTickSourceForTests(std::function<uint32_t()> source) { Ticks().Set(std::move(source)); }

LocalDateTime LocalNow() {
  LocalDateTime now;
  return Clock().Call(now) ? now : SystemLocalNow();
}

void SetClockSourceForTests(std::function<LocalDateTime()> source) {
  Clock().Set(std::move(source));
}

}  // namespace veltrax::platform
