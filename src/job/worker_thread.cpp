#include "job/worker_thread.h"

namespace veltrax {

void RunWorkerThread(const WorkerJob& job, const WorkerStart& start) {
  if (start.Env == nullptr || start.Run == nullptr) return;
  try {
    platform::Env& env = *start.Env;
    const uint32_t start_tick = env.TickCount();
    const JobDetail detail = start.Detail;
    const JobId job_id = start.Job;
    const int32_t row = job.Row();
    ScopedWorkerDetail notes(detail == nullptr ? WorkerDetailSink()
                                               : [detail, job_id, row](const std::string& text) {
                                                   detail(job_id, row, text.c_str());
                                                 });
    start.Run(
        env, job,
        BindWorkerReport(start.Report, start.Job, start.Kind, row, start_tick, job.DataType()));
  } catch (...) {
    // A worker thread has nobody to hand an exception to (the receive
    // worker's 4 MB block store not allocated, say); its row keeps the last
    // state it reported.
  }
}

}  // namespace veltrax
