// Worker threads as tasks of the simulation's scheduler; a seeded share of
// starts fails, as a system out of threads would.
#include "platform/sim/sim_scheduler.h"
#include "platform/thread.h"

namespace veltrax::platform {

bool StartDetachedThread(std::function<void()> body) {
  sim::Scheduler* scheduler = sim::ActiveScheduler();
  if (scheduler == nullptr || scheduler->Aborting()) return false;
  if (scheduler->Rng().Chance(scheduler->ThreadFailureRate())) {
    scheduler->Trace("thread start fails");
    return false;
  }
  scheduler->Spawn("worker " + std::to_string(scheduler->TasksStarted()), std::move(body));
  // The new task may run before its starter goes on.
  scheduler->Sleep(0);
  return true;
}

}  // namespace veltrax::platform
