// The dialog's life: creation defaults, settings, showing, the button, close
// requests and destruction. The poll and the end of a job are in
// transfer_dialog_poll.cpp, the rows in scale_rows.cpp.
#include "controller/transfer_dialog.h"

#include <utility>

#include "controller/call_warnings.h"
#include "controller/interface_texts.h"
#include "controller/report_worker_state.h"
#include "platform/utf.h"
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

constexpr unsigned kAutoHideDelayMs = 1;

}  // namespace

TransferDialog::TransferDialog(platform::Env& env, std::shared_ptr<platform::View> view)
    : env_(env), view_(std::move(view)) {
  for (ScaleEntry& entry : ScaleEntries) entry.Clear();
  view_->SetEvents(this);
  view_->SetRowHeight(kRowHeight);
  view_->SetColumnWidths(kColumnWidths);
  view_->SetRowCount(1);
  view_->StopTimer(platform::TimerId::Poll);
  // Each dialog holds one use of the socket library for its workers.
  socket_library_started_ = env_.StartSocketLibrary();
  job_ = AttachReportDialog(this);
}

TransferDialog::~TransferDialog() {
  DetachReportDialog(this);
  Release();
}

void TransferDialog::Release() {
  // The view may outlive us (a test keeps it), so it must not call back.
  view_->StopTimer(platform::TimerId::Poll);
  view_->StopTimer(platform::TimerId::AutoClose);
  view_->StopTimer(platform::TimerId::AutoHide);
  view_->SetEvents(nullptr);
  addresses_.reset();
  if (!TempFilePath.empty()) (void)env_.DeleteFileAt(TempFilePath);
  language_.Release();
  if (socket_library_started_) env_.StopSocketLibrary();
  socket_library_started_ = false;
}

void TransferDialog::LoadLanguage() {
  WarnOfUtf8Mark(settings::ConfigPath(ApplicationPath), false);
  WarnOfUtf8Mark(ApplicationPath + std::u16string(kLanguageFileName), true);
  language_.Load(ApplicationPath);
}

void TransferDialog::OpenAddressFiles(std::u16string main_path, std::u16string new_path) {
  WarnOfUtf8Mark(main_path, false);
  if (!new_path.empty()) WarnOfUtf8Mark(new_path, false);
  addresses_ = std::make_unique<settings::AddressBook>(std::move(main_path), std::move(new_path));
  PluName2Off = !addresses_->ReadPluName2Flag();
}

void TransferDialog::WarnOfUtf8Mark(const std::u16string& path, bool utf16_only) {
  if (env_.BeginsWithUtf8Mark(path)) Warn(Utf8MarkWarning(path, utf16_only));
}

void TransferDialog::Warn(const std::string& text) {
  warnings_.push_back(text);
  if (!view_->TakeWarning(platform::Utf8ToUtf16(text))) env_.WriteDebugLine(text);
}

void TransferDialog::RefuseStart(const std::string& reason) {
  start_refusal_ = reason;
  view_->SetStartRefusal(platform::Utf8ToUtf16(reason));
}

void TransferDialog::NoteResultsUnrecorded() {
  if (results_unrecorded_) return;
  results_unrecorded_ = true;
  if (addresses_ == nullptr) return;
  Warn(UnrecordedResultsWarning(addresses_->MainPath(), addresses_->LastWriteError()));
}

void TransferDialog::ReadSellByDateMode() {
  SellByDateMode = settings::ReadSellByDateMode(ApplicationPath);
}

std::u16string TransferDialog::Translate(std::u16string_view source) {
  return language_.Translate(source);
}

void TransferDialog::PostStatus(int row, std::u16string text) {
  view_->PostCell(kColumnStatus, row, std::move(text));
}

void TransferDialog::ProcessPendingEvents() { view_->ProcessPendingEvents(); }

platform::ModalResult TransferDialog::ShowModal() { return view_->RunModal(); }

void TransferDialog::OnShow() {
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
  StopRequested.store(true);
  if (stop_signal_) stop_signal_->Raise();
}

void TransferDialog::SetStopSignal(std::shared_ptr<platform::StopSignal> stop) {
  stop_signal_ = std::move(stop);
  if (stop_signal_ && StopRequested.load()) stop_signal_->Raise();
}

bool TransferDialog::OnCloseQuery() { return !close_refused_; }

}  // namespace veltrax
