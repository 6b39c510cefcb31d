// A signal that one thread raises once and that a waiting thread sees at
// once: a worker waits for its socket, its deadline or its job's Stop,
// whichever comes first, and never wakes to look for Stop in between.
#pragma once

#include <atomic>
#include <cstdint>

namespace veltrax::platform {

class StopSignal {
 public:
  virtual ~StopSignal() = default;
  StopSignal() = default;
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // Any thread; raising it again changes nothing.
  virtual void Raise() { raised_.store(true); }
  bool Raised() const { return raised_.load(); }

  // What the system side that made it waits on beside a socket (a file
  // descriptor that turns readable once raised), or -1: a wait then looks
  // at the flag between short slices.
  virtual intptr_t WaitHandle() const { return -1; }

 private:
  std::atomic<bool> raised_{false};
};

}  // namespace veltrax::platform
