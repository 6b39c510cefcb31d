// A pause in virtual time: the task gives up its turn until the time is due.
#include "platform/sim/sim_scheduler.h"
#include "platform/sleep.h"

namespace veltrax::platform {

void SleepMs(uint32_t milliseconds) {
  if (sim::Scheduler* scheduler = sim::ActiveScheduler()) scheduler->Sleep(milliseconds);
}

}  // namespace veltrax::platform
