// A one-row job as a transfer call runs it, in virtual time: a host folder,
// a dialog drawing on a view that runs its modal loop on the scheduler,
// row 1 set up for the worker, and the worker in the thread entry, started
// as the controller starts it, as a task beside the dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controller/job_start.h"
#include "controller/transfer_dialog.h"
#include "job/worker_job.h"
#include "job/worker_thread.h"
#include "platform/view.h"
#include "simulation/sim_view.h"
#include "support/transfer_fixture.h"
#include "support/virtual_world.h"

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
  // The job and its worker run on world's Env.
  explicit OneRowJob(VirtualWorld& world)
      : world_(world),
        view_(std::make_shared<simulation::SimView>(world.Scheduler(), 0, platform::sim::kNever)),
        host_("[System]\r\n"),
        call_(host_.MakeCall(world.Env(), view_)) {
    call_->job.scale_count = 1;
    ScaleEntry& entry = call_->job.rows[1];
    entry.scale_no = 1;
    entry.row_state.store(1);
    view_->SetRowCount(2);
    call_->dialog->SetRowStatus(1, 1, u"线程初始化...");
  }

  // Runs a worker of the kind while the dialog runs modally until it closes
  // itself; returns once every task of the run has ended.
  JobOutcome Run(const ScaleJobFields& fields, ReportKind kind) {
    const WorkerStart start = WorkerStartOf(kind, call_->job);
    const WorkerJob job(fields);
    JobOutcome out;
    world_.Run([&] {
      EXPECT_TRUE(world_.Env().StartDetachedThread([&] { RunWorkerThread(job, start); }));
      out.modal = call_->dialog->ShowModal();
    });
    call_->dialog->ProcessPendingEvents();
    out.row_state = call_->job.rows[1].row_state.load();
    out.status = view_->Cell(kColumnStatus, 1);
    out.final_result = call_->job.final_result;
    out.result_key = host_.AddressValue(u"1", u"RESULT");
    return out;
  }

 private:
  VirtualWorld& world_;
  std::shared_ptr<simulation::SimView> view_;
  HostFolder host_;
  std::unique_ptr<CallJob> call_;
};

}  // namespace veltrax::testing
