#include "job/worker_thread.h"

#include "platform/ticks.h"

namespace veltrax {

void RunWorkerThread(const ScaleJobSlot& slot, const WorkerStart& start) {
  try {
    const ScaleJobSlot own = slot;
    const uint32_t start_tick = platform::TickCount();
    const ScaleJobFields fields = own.Read();
    start.Run(own, BindWorkerReport(start.Report, start.Job, start.Kind, fields.Row, start_tick,
                                    fields.DataType));
  } catch (...) {
    // A worker thread has nobody to hand an exception to (the receive
    // worker's 4 MB block store not allocated, say); its row keeps the last
    // state it reported.
  }
}

}  // namespace veltrax
