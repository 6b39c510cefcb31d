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
#include "handoff/worker_job.h"
#include "handoff/worker_thread.h"
#include "platform/view.h"
#include "simulation/sim_view.h"
#include "support/transfer_fixture.h"
#include "support/virtual_world.h"
#include "workers/one_row_steps.h"

namespace veltrax::testing {

class OneRowJob {
 public:
  // The job and its worker run on world's Env.
  explicit OneRowJob(VirtualWorld& world)
      : world_(world),
        view_(std::make_shared<simulation::SimView>(world.Scheduler(), 0, platform::sim::kNever)),
        host_("[System]\r\n"),
        call_(host_.MakeCall(world.Env(), view_)) {
    PrepareRowOne(*call_, *view_);
  }

  // Runs a worker of the kind while the dialog runs modally until it closes
  // itself; returns once every task of the run has ended.
  JobOutcome Run(const ScaleJobFields& fields, ReportKind kind) {
    const WorkerStart start = WorkerStartOf(kind, call_->job);
    const WorkerJob job(fields);
    platform::ModalResult modal = platform::ModalResult::Cancel;
    world_.Run([&] {
      EXPECT_TRUE(world_.Env().StartDetachedThread([&] { RunWorkerThread(job, start); }));
      modal = call_->dialog->ShowModal();
    });
    return RowOneOutcome(*call_, host_, *view_, modal);
  }

 private:
  VirtualWorld& world_;
  std::shared_ptr<simulation::SimView> view_;
  HostFolder host_;
  std::unique_ptr<CallJob> call_;
};

}  // namespace veltrax::testing
