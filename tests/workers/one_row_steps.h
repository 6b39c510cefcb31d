// What the two one-row jobs share, the one in virtual time (one_row_job.h)
// and the one over real sockets (scale_sim/worker_job.h): row 1 set up as
// the controller sets it up for its worker, and what a test reads of it
// once the dialog has closed.
#pragma once

#include <cstdint>
#include <string>

#include "controller/transfer_dialog.h"
#include "platform/view.h"
#include "support/transfer_fixture.h"

namespace veltrax::testing {

struct JobOutcome {
  int32_t row_state = -1;
  std::u16string status;     // the row's status cell when the dialog ended
  int32_t final_result = 0;  // the job's final result
  platform::ModalResult modal = platform::ModalResult::Cancel;
  std::u16string result_key;  // RESULT of scale 1 in ScaleAddress.ini
};

// Row 1 of the call's job waits for its worker, drawn on view.
inline void PrepareRowOne(CallJob& call, platform::View& view) {
  call.job.scale_count = 1;
  ScaleEntry& entry = call.job.rows[1];
  entry.scale_no = 1;
  entry.row_state.store(1);
  view.SetRowCount(2);
  call.dialog->SetRowStatus(1, WorkerState::Connecting, u"线程初始化...");
}

// Row 1 once the dialog closed with modal and its last events were drawn
// on view (any view that keeps its cells).
template <class CellView>
JobOutcome RowOneOutcome(CallJob& call, HostFolder& host, const CellView& view,
                         platform::ModalResult modal) {
  call.dialog->ProcessPendingEvents();
  JobOutcome out;
  out.modal = modal;
  out.row_state = call.job.rows[1].row_state.load();
  out.status = view.Cell(kColumnStatus, 1);
  out.final_result = call.job.final_result;
  out.result_key = host.AddressValue(u"1", u"RESULT");
  return out;
}

}  // namespace veltrax::testing
