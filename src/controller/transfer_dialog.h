// TransferDialog: the progress dialog of one transfer call. It draws the
// call's Job through the view (the rows, their status texts, the warnings),
// runs the poll and the end rules, and keeps no job state of its own.
//
// Threads: everything here runs on the dialog's thread (the host's calling
// thread); workers reach the job through its reporter only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controller/grid_columns.h"
#include "controller/job.h"
#include "handoff/worker_state.h"
#include "platform/view.h"

namespace veltrax {

// The poll reads the rows' states this often while a job runs.
inline constexpr unsigned kPollIntervalMs = 200;

class TransferDialog final : public platform::ViewEvents {
 public:
  // The dialog draws job (which outlives it) through view (not null), and
  // hands the view to the job's reporter; the warnings the job already has
  // are shown.
  TransferDialog(std::shared_ptr<platform::View> view, Job& job);
  // Takes the view from the reporter (a late report then draws nothing),
  // stops the timers and lets go of the socket library.
  ~TransferDialog();
  TransferDialog(const TransferDialog&) = delete;
  TransferDialog& operator=(const TransferDialog&) = delete;

  // Draws the job's rows as they stand (after LoadScaleList or SetUpWanRow
  // of the job); a LAN job's poll timer starts anew.
  void ShowRows();
  // Stores state into the row and shows Translate(source_text) as its status.
  void SetRowStatus(int row, WorkerState state, const std::u16string& source_text);

  // Lets the view run what is pending (posted texts, due timers, clicks).
  void ProcessPendingEvents();
  // Runs the dialog modally until it ends with OK or Cancel.
  platform::ModalResult ShowModal();

  // Handlers; the view calls them on the dialog's thread.
  void OnShow() override;
  void OnTimer(platform::TimerId timer) override;
  void OnButtonClick() override;
  bool OnCloseQuery() override;

  // A warning of the call (English, UTF-8): kept in the job for the job log
  // and handed to the view, or, when the view does not tell the user itself,
  // written to the system's debug output.
  void Warn(const std::string& text);

  // Why the job did not start: kept in the job and handed to the view.
  void RefuseStart(const std::string& reason);

  // A write of the call's [TransLog] or RESULT keys into ScaleAddress.ini
  // failed: the first failure is warned of, and the call cannot succeed any
  // more (a job whose rows all ended Done ends with -1).
  void NoteResultsUnrecorded();

 private:
  // The timers' work: the poll of the rows, the countdown to the close, the
  // hide of a hidden job's dialog.
  void Poll();
  void AutoCloseTick();
  void AutoHide();
  void EndOfJob();
  // Hands a warning to the view, or to the debug output.
  void ShowWarning(const std::string& text);

  std::shared_ptr<platform::View> view_;
  Job& job_;
  bool socket_library_started_ = false;
  bool close_refused_ = true;   // on until the job ends
  bool finished_mark_ = false;  // the button has become the close button
  int32_t auto_close_countdown_ = 0;
};

}  // namespace veltrax
