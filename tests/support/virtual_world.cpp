#include "support/virtual_world.h"

#include <gtest/gtest.h>

#include "platform/socket_types.h"
#include "platform/system_env.h"

namespace veltrax::testing {

VirtualWorld::VirtualWorld(uint64_t seed)
    : scheduler_(seed),
      network_(scheduler_),
      sim_env_(&scheduler_, &network_, platform::SystemEnv()),
      env_(sim_env_) {}

// A dotted address is its own answer; a name is looked up and not found, as
// a resolver that knows no such host fails.
bool VirtualWorld::NamelessEnv::LookupIpv4Host(const char* name, bool* found,
                                               platform::Ipv4Address* first) {
  *found = platform::ParseDottedIpv4(name, first);
  return *found;
}

void VirtualWorld::RunTask(std::function<void()> body, uint64_t limit_ms) {
  using Outcome = platform::sim::Scheduler::Outcome;
  const uint64_t started = scheduler_.Now();
  const Outcome outcome = scheduler_.Run(std::move(body), started + limit_ms);
  EXPECT_EQ(outcome, Outcome::AllEnded)
      << (outcome == Outcome::Deadlock ? "every task waits for something that never comes"
                                       : "the run passed its limit of virtual time")
      << " at " << scheduler_.Now() << " ms";
  ASSERT_TRUE(scheduler_.AllTasksEnded()) << "tasks left parked: the process cannot go on";
}

}  // namespace veltrax::testing
