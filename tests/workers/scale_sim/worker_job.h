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
#include "job/worker_job.h"
#include "job/worker_thread.h"
#include "platform/system_env.h"
#include "platform/view.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax::testing {

struct JobOutcome {
  int32_t row_state = -1;
  std::u16string status;     // the row's status cell when the dialog ended
  int32_t final_result = 0;  // the job's final result
  platform::ModalResult modal = platform::ModalResult::Cancel;
  std::u16string result_key;  // RESULT of scale 1 in ScaleAddress.ini
};

class OneRowJob {
 public:
  // The job and its worker run on env, which outlives the job.
  explicit OneRowJob(platform::Env& env = platform::SystemEnv())
      : host_("[System]\r\n"), call_(host_.MakeCall(env)) {
    call_->job.scale_count = 1;
    ScaleEntry& entry = call_->job.rows[1];
    entry.scale_no = 1;
    entry.row_state.store(1);
    view_->SetRowCount(2);
    call_->dialog->SetRowStatus(1, 1, u"线程初始化...");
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
    JobOutcome out;
    out.modal = call_->dialog->ShowModal();
    worker.join();
    call_->dialog->ProcessPendingEvents();
    out.row_state = call_->job.rows[1].row_state.load();
    out.status = view_->Cell(kColumnStatus, 1);
    out.final_result = call_->job.final_result;
    out.result_key = host_.AddressValue(u"1", u"RESULT");
    return out;
  }

 private:
  ScopedRecorder view_;  // first: the dialog draws on it
  HostFolder host_;
  std::unique_ptr<CallJob> call_;
};

}  // namespace veltrax::testing

#endif  // _WIN32
