// The poll that decides when a job is over, the end of a job (results into
// ScaleAddress.ini, the close button) and the self-close about 2.5 s later.
#include <vector>

#include "controller/interface_texts.h"
#include "controller/transfer_dialog.h"
#include "handoff/worker_state.h"
#include "platform/utf.h"

namespace veltrax {
namespace {

// The last status texts are left on screen for a moment before the
// results are written and the countdown starts.
constexpr uint32_t kEndPauseMs = 500;
constexpr unsigned kAutoCloseIntervalMs = 500;
constexpr int32_t kAutoCloseTicks = 4;

constexpr int32_t kResultFailed = -1;
constexpr int32_t kResultStillRunning = 99;

}  // namespace

void TransferDialog::Poll() {
  view_->StopTimer(platform::TimerId::Poll);
  job_.final_result = 0;
  job_.all_finished = true;
  for (int row = 1; row <= job_.scale_count; ++row) {
    const int32_t state =
        job_.rows[static_cast<size_t>(row)].row_state.load(std::memory_order_acquire);
    if (IsRunningState(state)) {
      job_.final_result = kResultStillRunning;
      job_.all_finished = false;
      break;
    }
    if (IsFailedState(state)) job_.final_result = kResultFailed;
  }
  if (job_.all_finished || job_.stop_requested.load() || job_.scale_count == 0) {
    EndOfJob();
    return;
  }
  view_->StartTimer(platform::TimerId::Poll, kPollIntervalMs);
}

void TransferDialog::EndOfJob() {
  close_refused_ = false;
  const bool end_wait = view_->KeepsEndWait();
  // Without the pause no later pass of the view shows the rows' last texts
  // (posted before their states), so they are shown before the end is.
  if (!end_wait) view_->ProcessPendingEvents();
  if (end_wait) job_.env.SleepMs(kEndPauseMs);
  std::vector<settings::ScaleResult> results;
  for (int row = 1; row <= job_.scale_count; ++row) {
    const ScaleEntry& entry = job_.rows[static_cast<size_t>(row)];
    results.push_back(
        settings::ScaleResult{entry.scale_no, entry.row_state.load(std::memory_order_relaxed)});
  }
  // All results in one rewrite. Results that cannot be written leave the
  // file saying what an earlier job did, so such a job cannot succeed.
  if (job_.addresses != nullptr && !job_.addresses->WriteResults(results)) {
    NoteResultsUnrecorded();
  }
  if (job_.results_unrecorded && job_.final_result == 0) job_.final_result = kResultFailed;
  for (int row = 1; row <= job_.scale_count; ++row) {
    const ScaleEntry& entry = job_.rows[static_cast<size_t>(row)];
    platform::RowOutcome outcome;
    outcome.state = results[static_cast<size_t>(row) - 1].row_state;
    outcome.count = entry.count.load(std::memory_order_relaxed);
    outcome.seconds = entry.seconds.load(std::memory_order_relaxed);
    outcome.reason = platform::Utf8ToUtf16(job_.RowReason(row));
    view_->SetRowOutcome(row, outcome);
  }
  if (job_.final_result != 0) {
    finished_mark_ = true;
    view_->SetButtonCaption(job_.Translate(texts::kFinished));
  }
  if (!end_wait) {
    // As if the close button were pressed at once: a stopped job keeps its 99.
    view_->EndModal(platform::ModalResult::Ok);
    return;
  }
  auto_close_countdown_ = kAutoCloseTicks;
  view_->StartTimer(platform::TimerId::AutoClose, kAutoCloseIntervalMs);
}

void TransferDialog::AutoCloseTick() {
  if (--auto_close_countdown_ > 0) return;
  view_->StopTimer(platform::TimerId::AutoClose);
  if (job_.final_result != 0) {
    // The close refusal is off by now, so this ends the dialog with Cancel.
    view_->Close();
  } else {
    view_->EndModal(platform::ModalResult::Ok);
  }
}

}  // namespace veltrax
