#include "veltrax/sync_threads.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace veltrax::tool {
namespace {

constexpr size_t kThreads = 8;
// The Env's threads are detached: the caller learns of their ends by
// looking, at this pace, which on the simulated side is virtual time.
constexpr uint32_t kEndPollMs = 1;

}  // namespace

void ForEachOnThreads(platform::Env& env, size_t count, const std::function<void(size_t)>& work) {
  const size_t threads = std::max<size_t>(1, std::min(count, kThreads));
  auto running = std::make_shared<std::atomic<size_t>>(threads - 1);
  for (size_t t = 1; t < threads; ++t) {
    auto share = [&work, t, threads, count, running] {
      for (size_t i = t; i < count; i += threads) work(i);
      running->fetch_sub(1);  // the last use of anything the caller owns
    };
    if (!env.StartDetachedThread(share)) share();
  }
  for (size_t i = 0; i < count; i += threads) work(i);
  while (running->load() != 0) env.SleepMs(kEndPollMs);
}

}  // namespace veltrax::tool
