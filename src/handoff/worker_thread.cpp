#include "handoff/worker_thread.h"

namespace veltrax {

void RunWorkerThread(const WorkerJob& job, const WorkerStart& start) {
  if (start.env == nullptr || start.run == nullptr) return;
  try {
    platform::Env& env = *start.env;
    const uint32_t start_tick = env.TickCount();
    start.run(
        env, job,
        BindWorkerReporter(start.reporter, start.kind, job.Row(), start_tick, job.DataType()));
  } catch (...) {
    // A worker thread has nobody to hand an exception to (the receive
    // worker's 4 MB block store not allocated, say); its row keeps the last
    // state it reported.
  }
}

}  // namespace veltrax
