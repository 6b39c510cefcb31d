// A world in virtual time for tests: a scheduler, its simulated network and
// the simulated Env on top of them. A test runs the code under test as the
// run's first task (Run); every sleep, time-out and socket wait then costs
// virtual time only, and the same test makes the same steps on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/env_wrapper.h"
#include "platform/sim/sim_env.h"
#include "platform/sim/sim_network.h"
#include "platform/sim/sim_scheduler.h"

namespace veltrax::testing {

class VirtualWorld {
 public:
  // A run longer than this (virtual time) fails the test: far above the
  // longest a worker can take against any scripted scale.
  static constexpr uint64_t kDefaultLimitMs = 3'600'000;

  explicit VirtualWorld(uint64_t seed = 1);
  VirtualWorld(const VirtualWorld&) = delete;
  VirtualWorld& operator=(const VirtualWorld&) = delete;

  // The Env to hand to the code under test. Host names resolve to nothing:
  // the simulated network knows addresses only.
  platform::Env& Env() { return env_; }
  platform::sim::Scheduler& Scheduler() { return scheduler_; }
  platform::sim::Network& Network() { return network_; }

  // A port no scale of this world listens on yet.
  uint16_t NewPort() { return next_port_++; }
  // Keeps what the simulated network may still call (a scale's server)
  // alive for as long as the world.
  void Keep(std::shared_ptr<void> thing) { kept_.push_back(std::move(thing)); }
  // Virtual milliseconds since the world was made.
  uint64_t Now() const { return scheduler_.Now(); }
  // Runs event on the scheduler's thread ms of virtual time from now.
  void After(uint64_t ms, std::function<void()> event) {
    scheduler_.At(scheduler_.Now() + ms, std::move(event));
  }

  // Runs body as the first task of a run, until every task it started has
  // ended, and returns what body returned. A run that passes limit_ms of
  // virtual time or in which every task waits for ever fails the test.
  template <typename Body>
  auto Run(Body body, uint64_t limit_ms = kDefaultLimitMs) -> decltype(body()) {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
      RunTask([&] { body(); }, limit_ms);
    } else {
      Result result{};
      RunTask([&] { result = body(); }, limit_ms);
      return result;
    }
  }

 private:
  // The simulated side, with host names that resolve to nothing.
  class NamelessEnv : public platform::EnvWrapper {
   public:
    explicit NamelessEnv(platform::Env& target) : EnvWrapper(target) {}
    bool LookupIpv4Host(const char* name, bool* found, platform::Ipv4Address* first) override;
  };

  void RunTask(std::function<void()> body, uint64_t limit_ms);

  platform::sim::Scheduler scheduler_;
  platform::sim::Network network_;
  platform::sim::SimEnv sim_env_;
  NamelessEnv env_;
  uint16_t next_port_ = 5000;
  std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace veltrax::testing
