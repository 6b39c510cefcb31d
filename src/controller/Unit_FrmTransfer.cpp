// The dialog's life: creation defaults, settings, showing, the button, close
// requests and destruction. The poll and the end of a job are in
// frm_transfer_poll.cpp, the rows in scale_rows.cpp.
#include "controller/Unit_FrmTransfer.h"

#include <utility>

#include "controller/interface_texts.h"
#include "controller/report_worker_state.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "settings/config_ini.h"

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

constexpr unsigned kPollIntervalMs = 200;
constexpr unsigned kAutoHideDelayMs = 1;

}  // namespace

TFrmTransfer::TFrmTransfer(std::shared_ptr<platform::View> view)
    : view_(std::move(view)),
      job_slots_(std::make_unique<std::array<ScaleJobSlot, kJobSlotCount>>()) {
  for (ScaleEntry& entry : ScaleEntries) entry.Clear();
  view_->SetEvents(this);
  view_->SetRowHeight(kRowHeight);
  view_->SetColumnWidths(kColumnWidths);
  view_->SetRowCount(1);
  view_->StopTimer(platform::TimerId::Poll);
  // Each dialog holds one use of the socket library for its workers.
  socket_library_started_ = platform::StartSocketLibrary();
  job_ = AttachReportDialog(this);
}

TFrmTransfer::~TFrmTransfer() {
  DetachReportDialog(this);
  FormDestroy();
}

void TFrmTransfer::FormDestroy() {
  // The view may outlive us (a test keeps it), so it must not call back.
  view_->StopTimer(platform::TimerId::Poll);
  view_->StopTimer(platform::TimerId::AutoClose);
  view_->StopTimer(platform::TimerId::AutoHide);
  view_->SetEvents(nullptr);
  addresses_.reset();
  if (!TempFilePath.empty()) (void)platform::DeleteFileAt(TempFilePath);
  language_.Release();
  if (socket_library_started_) platform::StopSocketLibrary();
  socket_library_started_ = false;
}

void TFrmTransfer::LoadLanguage() { language_.Load(ApplicationPath); }

void TFrmTransfer::OpenAddressFiles(std::u16string main_path, std::u16string new_path) {
  addresses_ = std::make_unique<settings::AddressBook>(std::move(main_path), std::move(new_path));
  PluName2Off = !addresses_->ReadPluName2Flag();
}

void TFrmTransfer::ReadSellByDateMode() {
  SellByDateMode = settings::ReadSellByDateMode(ApplicationPath);
}

std::u16string TFrmTransfer::Translate(std::u16string_view source) {
  return language_.Translate(source);
}

void TFrmTransfer::PostStatus(int row, std::u16string text) {
  view_->PostCell(kColumnStatus, row, std::move(text));
}

void TFrmTransfer::ProcessPendingEvents() { view_->ProcessPendingEvents(); }

platform::ModalResult TFrmTransfer::ShowModal() { return view_->RunModal(); }

void TFrmTransfer::FormShow() {
  view_->SetTitle(Translate(texts::kTitle));
  view_->SetButtonCaption(Translate(texts::kStop));
  view_->SetCell(kColumnScaleNo, 0, Translate(texts::kHeadScaleNo));
  view_->SetCell(kColumnAddress, 0, Translate(texts::kHeadAddress));
  view_->SetCell(kColumnPort, 0, Translate(texts::kHeadPort));
  view_->SetCell(kColumnStatus, 0, Translate(texts::kHeadStatus));
  view_->SetNote(Translate(texts::kNoteHeading) + u"\r\n  " + Translate(texts::kNoteScaleRange) +
                 u"  \r\n  " + Translate(texts::kNoteMainThread));
  view_->SetFont(language_.Font());
  view_->StartTimer(platform::TimerId::Poll, kPollIntervalMs);
  if (!ShowDialog) view_->StartTimer(platform::TimerId::AutoHide, kAutoHideDelayMs);
}

void TFrmTransfer::OnTimer(platform::TimerId timer) {
  switch (timer) {
    case platform::TimerId::Poll:
      TimerTimer();
      break;
    case platform::TimerId::AutoClose:
      TimerAutoCloseTimer();
      break;
    case platform::TimerId::AutoHide:
      TimerAutoHideTimer();
      break;
  }
}

void TFrmTransfer::TimerAutoHideTimer() {
  view_->StopTimer(platform::TimerId::AutoHide);
  view_->Hide();
}

void TFrmTransfer::btnBreakClick() {
  if (finished_mark_) {
    view_->EndModal(platform::ModalResult::Ok);
    return;
  }
  // The next poll ends the job; reports are refused from now on.
  StopRequested.store(true);
}

bool TFrmTransfer::FormCloseQuery() { return !close_refused_; }

}  // namespace veltrax
