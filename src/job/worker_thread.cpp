#include "job/worker_thread.h"

namespace veltrax {

void RunWorkerThread(const ScaleJobSlot& slot, const WorkerStart& start) {
  ScaleJobSlot own = slot;
  try {
    const uint32_t start_tick = start.Env->TickCount();
    const ScaleJobFields fields = own.Read();
    const JobDetail detail = start.Detail;
    const JobId job = start.Job;
    const int32_t row = fields.Row;
    ScopedWorkerDetail notes(detail == nullptr ? WorkerDetailSink()
                                               : [detail, job, row](const std::string& text) {
                                                   detail(job, row, text.c_str());
                                                 });
    start.Run(*start.Env, own,
              BindWorkerReport(start.Report, start.Job, start.Kind, fields.Row, start_tick,
                               fields.DataType));
  } catch (...) {
    // A worker thread has nobody to hand an exception to (the receive
    // worker's 4 MB block store not allocated, say); its row keeps the last
    // state it reported.
  }
  // The worker's copy of the WAN password ends with it (the decoded copies
  // wipe themselves).
  own.WipePassword();
}

}  // namespace veltrax
