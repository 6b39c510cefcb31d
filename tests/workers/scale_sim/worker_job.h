// A one-row job as a transfer call runs it, for the end-to-end worker tests:
// a host folder, a dialog drawing on a recorder, row 1 set up for the
// worker, and the worker on its own thread while the dialog runs modally.
#pragma once

#ifndef _WIN32

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "controller/job_start.h"
#include "controller/transfer_dialog.h"
#include "handoff/worker_job.h"
#include "handoff/worker_thread.h"
#include "platform/system_env.h"
#include "platform/view.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"
#include "workers/one_row_steps.h"

namespace veltrax::testing {

class OneRowJob {
 public:
  // The job and its worker run on env, which outlives the job.
  explicit OneRowJob(platform::Env& env = platform::SystemEnv())
      : host_("[System]\r\n"), call_(host_.MakeCall(env)) {
    PrepareRowOne(*call_, *view_);
  }

  RecorderView& View() { return *view_; }
  TransferDialog& Dialog() { return *call_->dialog; }
  Job& DrawnJob() { return call_->job; }
  // Destroys the dialog and the job as a transfer call does when it returns.
  void EndCall() { call_.reset(); }

  // Runs a worker of the kind in the thread entry, started as the controller
  // starts it for this dialog's job, as Run runs a body.
  JobOutcome Run(const ScaleJobFields& fields, ReportKind kind) {
    const WorkerStart start = WorkerStartOf(kind, call_->job);
    return Run(fields, [start](const WorkerJob& job) { RunWorkerThread(job, start); });
  }

  // Runs body(job) on a thread of its own while the dialog runs modally
  // until it closes itself; the job stays alive until the thread ends.
  JobOutcome Run(const ScaleJobFields& fields, const std::function<void(const WorkerJob&)>& body) {
    const WorkerJob job(fields);
    std::thread worker(body, std::cref(job));
    const platform::ModalResult modal = call_->dialog->ShowModal();
    worker.join();
    return RowOneOutcome(*call_, host_, *view_, modal);
  }

 private:
  ScopedRecorder view_;  // first: the dialog draws on it
  HostFolder host_;
  std::unique_ptr<CallJob> call_;
};

}  // namespace veltrax::testing

#endif  // _WIN32
