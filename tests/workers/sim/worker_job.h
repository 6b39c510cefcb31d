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
  int32_t final_result = 0;  // the dialog's FinalResult
  platform::ModalResult modal = platform::ModalResult::Cancel;
  std::u16string result_key;  // RESULT of scale 1 in ScaleAddress.ini
};

class OneRowJob {
 public:
  OneRowJob() : host_("[System]\r\n"), dialog_(host_.MakeDialog()) {
    dialog_->ScaleCount = 1;
    ScaleEntry& entry = dialog_->ScaleEntries[1];
    entry.ScaleNo = 1;
    entry.RowState.store(1);
    view_->SetRowCount(2);
    dialog_->SetRowStatus(1, 1, u"线程初始化...");
  }

  RecorderView& View() { return *view_; }
  TransferDialog& Dialog() { return *dialog_; }
  // Destroys the dialog as a transfer call does when it returns.
  void EndCall() { dialog_.reset(); }

  // Runs a worker of the kind in the thread entry, started as the controller
  // starts it for this dialog's job, as Run runs a body.
  JobOutcome Run(const ScaleJobFields& fields, ReportKind kind) {
    const WorkerStart start = WorkerStartOf(platform::SystemEnv(), kind, dialog_->Job());
    return Run(fields, [start](const WorkerJob& job) { RunWorkerThread(job, start); });
  }

  // Runs body(job) on a thread of its own while the dialog runs modally
  // until it closes itself; the job stays alive until the thread ends.
  JobOutcome Run(const ScaleJobFields& fields, const std::function<void(const WorkerJob&)>& body) {
    const WorkerJob job(fields);
    std::thread worker(body, std::cref(job));
    JobOutcome out;
    out.modal = dialog_->ShowModal();
    worker.join();
    dialog_->ProcessPendingEvents();
    out.row_state = dialog_->ScaleEntries[1].RowState.load();
    out.status = view_->Cell(kColumnStatus, 1);
    out.final_result = dialog_->FinalResult;
    out.result_key = host_.AddressValue(u"1", u"RESULT");
    return out;
  }

 private:
  ScopedRecorder view_;  // first: the dialog draws on it
  HostFolder host_;
  std::unique_ptr<TransferDialog> dialog_;
};

}  // namespace veltrax::testing

#endif  // _WIN32
