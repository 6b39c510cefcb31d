// The dialog's life: creation, the rows drawn, showing, the button, close
// requests and destruction. The poll and the end of a job are in
// transfer_dialog_poll.cpp.
#include "controller/transfer_dialog.h"

#include <utility>

#include "controller/call_warnings.h"
#include "controller/interface_texts.h"
#include "handoff/worker_state.h"
#include "platform/utf.h"

namespace veltrax {
namespace {

// The dialog's client area is 596 pixels wide inside a 3-pixel dialog
// border; the status column takes what the first three leave of the outer
// width.
constexpr int kClientWidth = 596;
constexpr int kBorderWidth = 3;
constexpr int kOuterWidth = kClientWidth + 2 * kBorderWidth;
constexpr int kRowHeight = 20;
constexpr int kColumnWidths[platform::kGridColumns] = {50, 100, 50, kOuterWidth - 250};

constexpr unsigned kAutoHideDelayMs = 1;

}  // namespace

TransferDialog::TransferDialog(std::shared_ptr<platform::View> view, Job& job)
    : view_(std::move(view)), job_(job) {
  view_->SetEvents(this);
  view_->SetRowHeight(kRowHeight);
  view_->SetColumnWidths(kColumnWidths);
  view_->SetRowCount(1);
  view_->StopTimer(platform::TimerId::Poll);
  // Each dialog holds one use of the socket library for its workers.
  socket_library_started_ = job_.env.StartSocketLibrary();
  job_.reporter->ShowOn(view_.get());
  for (const std::string& warning : job_.warnings) ShowWarning(warning);
}

TransferDialog::~TransferDialog() {
  job_.reporter->ShowOn(nullptr);
  // The view may outlive us (a test keeps it), so it must not call back.
  view_->StopTimer(platform::TimerId::Poll);
  view_->StopTimer(platform::TimerId::AutoClose);
  view_->StopTimer(platform::TimerId::AutoHide);
  view_->SetEvents(nullptr);
  if (socket_library_started_) job_.env.StopSocketLibrary();
}

void TransferDialog::ShowRows() {
  const bool lan = job_.settings.lan_mode;
  if (lan) view_->StopTimer(platform::TimerId::Poll);
  view_->SetRowCount(job_.scale_count + 1);
  for (int row = 1; row <= job_.scale_count; ++row) {
    const ScaleEntry& entry = job_.rows[static_cast<size_t>(row)];
    if (lan) {
      view_->SetCell(kColumnScaleNo, row, platform::DecimalUtf16(entry.scale_no));
      // The address as read, also one too long to be used.
      view_->SetCell(kColumnAddress, row, job_.env.AnsiToUtf16(entry.address_read));
    } else {
      view_->SetCell(kColumnScaleNo, row, u"***");
      view_->SetCell(kColumnAddress, row, job_.Translate(texts::kRowRemote));
    }
    view_->SetCell(kColumnPort, row, platform::DecimalUtf16(entry.port));
    const bool usable =
        entry.row_state.load(std::memory_order_relaxed) == StateNumber(WorkerState::Connecting);
    view_->SetCell(kColumnStatus, row,
                   job_.Translate(usable ? texts::kRowWaiting : texts::kRowIgnored));
  }
  if (lan) view_->StartTimer(platform::TimerId::Poll, kPollIntervalMs);
}

void TransferDialog::SetRowStatus(int row, WorkerState state, const std::u16string& source_text) {
  if (row < 1 || row > job_.scale_count) return;
  job_.rows[static_cast<size_t>(row)].row_state.store(StateNumber(state),
                                                      std::memory_order_relaxed);
  view_->SetCell(kColumnStatus, row, job_.Translate(source_text));
}

void TransferDialog::Warn(const std::string& text) {
  job_.warnings.push_back(text);
  ShowWarning(text);
}

void TransferDialog::ShowWarning(const std::string& text) {
  if (!view_->TakeWarning(platform::Utf8ToUtf16(text))) job_.env.WriteDebugLine(text);
}

void TransferDialog::RefuseStart(const std::string& reason) {
  job_.start_refusal = reason;
  view_->SetStartRefusal(platform::Utf8ToUtf16(reason));
}

void TransferDialog::NoteResultsUnrecorded() {
  if (job_.results_unrecorded) return;
  job_.results_unrecorded = true;
  if (job_.addresses == nullptr) return;
  Warn(UnrecordedResultsWarning(job_.addresses->MainPath(), job_.addresses->LastWriteError()));
}

void TransferDialog::ProcessPendingEvents() { view_->ProcessPendingEvents(); }

platform::ModalResult TransferDialog::ShowModal() { return view_->RunModal(); }

void TransferDialog::OnShow() {
  view_->SetTitle(job_.Translate(texts::kTitle));
  view_->SetButtonCaption(job_.Translate(texts::kStop));
  view_->SetCell(kColumnScaleNo, 0, job_.Translate(texts::kHeadScaleNo));
  view_->SetCell(kColumnAddress, 0, job_.Translate(texts::kHeadAddress));
  view_->SetCell(kColumnPort, 0, job_.Translate(texts::kHeadPort));
  view_->SetCell(kColumnStatus, 0, job_.Translate(texts::kHeadStatus));
  view_->SetNote(job_.Translate(texts::kNoteHeading) + u"\r\n  " +
                 job_.Translate(texts::kNoteScaleRange) + u"  \r\n  " +
                 job_.Translate(texts::kNoteMainThread));
  view_->SetFont(job_.language.Font());
  view_->StartTimer(platform::TimerId::Poll, kPollIntervalMs);
  if (!job_.settings.show_dialog) view_->StartTimer(platform::TimerId::AutoHide, kAutoHideDelayMs);
}

void TransferDialog::OnTimer(platform::TimerId timer) {
  switch (timer) {
    case platform::TimerId::Poll:
      Poll();
      break;
    case platform::TimerId::AutoClose:
      AutoCloseTick();
      break;
    case platform::TimerId::AutoHide:
      AutoHide();
      break;
  }
}

void TransferDialog::AutoHide() {
  view_->StopTimer(platform::TimerId::AutoHide);
  view_->Hide();
}

void TransferDialog::OnButtonClick() {
  if (finished_mark_) {
    view_->EndModal(platform::ModalResult::Ok);
    return;
  }
  // The next poll ends the job; reports are refused from now on, and every
  // waiting worker wakes at once.
  job_.stop_requested.store(true);
  if (job_.stop_signal) job_.stop_signal->Raise();
}

bool TransferDialog::OnCloseQuery() { return !close_refused_; }

}  // namespace veltrax
