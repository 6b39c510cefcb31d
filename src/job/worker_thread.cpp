#include "job/worker_thread.h"

namespace veltrax {

void RunWorkerThread(const ScaleJobSlot& slot, const WorkerStart& start) {
  ScaleJobSlot own = slot;
  try {
    // A start the controller did not fill has nothing to run with.
    if (start.Env == nullptr || start.Run == nullptr) {
      own.WipePassword();
      return;
    }
    const uint32_t start_tick = start.Env->TickCount();
    const ScaleJobFields fields = own.Read();
    const std::shared_ptr<JobReports> reports = start.Reports;
    const int32_t row = fields.Row;
    ScopedWorkerDetail notes(reports == nullptr ? WorkerDetailSink()
                                                : [reports, row](const std::string& text) {
                                                    reports->Detail(row, text);
                                                  });
    start.Run(*start.Env, own,
              BindWorkerReport(reports, start.Kind, fields.Row, start_tick, fields.DataType));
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
