#include "controller/report_worker_state.h"

#include <mutex>

#include "controller/interface_texts.h"
#include "controller/status_format.h"
#include "controller/transfer_dialog.h"
#include "job/worker_state.h"

namespace veltrax {
namespace {

// The receive table whose count is of 1024-byte blocks, shown as kilobytes.
constexpr int32_t kBlockTable = 1999;

// Guards the current job: a report holds it for as long as it uses the
// dialog, and the dialog ends its job under it before it is destroyed.
std::mutex& ReportLock() {
  static std::mutex lock;
  return lock;
}

// The job whose workers' reports are applied, and its dialog. Both change
// together, under the report lock.
struct CurrentJob {
  JobId id = kNoJob;
  TransferDialog* dialog = nullptr;
};

CurrentJob g_current;
// The identity the last job was given; the next one gets the one after it.
JobId g_last_job = kNoJob;

enum class Arg { Percent, Count, Seconds };

struct StatusText {
  const char16_t* format;
  int arg_count;
  Arg args[3];
};

StatusText Plain(const char16_t* text) { return {text, 0, {}}; }

StatusText SuccessText(ReportKind kind, bool kilobytes) {
  switch (kind) {
    case ReportKind::Send:
      return {texts::kSendDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {texts::kSendDeleteDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? texts::kRecvDoneKb : texts::kRecvDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {texts::kDeleteDone, 1, {Arg::Seconds}};
  }
  return Plain(texts::kUnknownError);
}

StatusText ProgressText(ReportKind kind, bool kilobytes) {
  switch (kind) {
    case ReportKind::Send:
      return {texts::kSending, 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {texts::kSendDeleting, 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? texts::kReceivingKb : texts::kReceiving, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {texts::kDeleting, 2, {Arg::Count, Arg::Seconds}};
  }
  return Plain(texts::kUnknownError);
}

StatusText TextFor(ReportKind kind, int32_t state, int32_t data_type) {
  const bool kilobytes = kind == ReportKind::Receive && data_type == kBlockTable;
  switch (state) {
    case Done:
      return SuccessText(kind, kilobytes);
    case Connecting:
      return Plain(texts::kConnecting);
    case Transferring:
      return ProgressText(kind, kilobytes);
    case FileOpenError:
      return Plain(texts::kFileOpenError);
    case ConnectError:
      return Plain(texts::kConnectError);
    case TransferFailed:
      return Plain(FailedText(kind));
    case HostLookupFailed:
      return Plain(texts::kHostLookupFailed);
    case NotRegistered:
      return Plain(texts::kNotRegistered);
    case WrongPassword:
      return Plain(texts::kWrongPassword);
    case Timeout:
      return Plain(texts::kTimeout);
    case CommError:
      return Plain(texts::kCommError);
    case UserStopped:
      return Plain(texts::kUserStopped);
    default:
      return Plain(texts::kUnknownError);
  }
}

int32_t ArgValue(Arg arg, int32_t progress, int32_t count, uint32_t seconds) {
  switch (arg) {
    case Arg::Percent:
      return progress / 10;  // per-mille, truncated toward zero
    case Arg::Count:
      return count;
    case Arg::Seconds:
      return static_cast<int32_t>(seconds);
  }
  return 0;
}

std::u16string FormatText(const StatusText& text, const std::u16string& format, int32_t progress,
                          int32_t count, uint32_t seconds) {
  int32_t v[3] = {0, 0, 0};
  for (int i = 0; i < text.arg_count; ++i) v[i] = ArgValue(text.args[i], progress, count, seconds);
  switch (text.arg_count) {
    case 0:
      return FormatStatus(format, {});
    case 1:
      return FormatStatus(format, {v[0]});
    case 2:
      return FormatStatus(format, {v[0], v[1]});
    default:
      return FormatStatus(format, {v[0], v[1], v[2]});
  }
}

}  // namespace

const char16_t* FailedText(ReportKind kind) {
  switch (kind) {
    case ReportKind::Send:
      return texts::kSendFailed;
    case ReportKind::Receive:
      return texts::kRecvFailed;
    case ReportKind::SendOrDelete:
    case ReportKind::Delete:
      return texts::kDeleteFailed;
  }
  return texts::kUnknownError;
}

JobId AttachReportDialog(TransferDialog* dialog) {
  std::lock_guard<std::mutex> lock(ReportLock());
  // A 32-bit count wraps only after four billion calls; by then no worker
  // of the job that had the same identity is still running.
  if (++g_last_job == kNoJob) ++g_last_job;
  g_current.id = g_last_job;
  g_current.dialog = dialog;
  return g_current.id;
}

void DetachReportDialog(TransferDialog* dialog) {
  std::lock_guard<std::mutex> lock(ReportLock());
  if (g_current.dialog == dialog) g_current = CurrentJob{};
}

int ReportWorkerState(JobId job, ReportKind kind, int32_t state, int32_t progress, int32_t row,
                      uint32_t start_tick, int32_t count, int32_t data_type) {
  std::lock_guard<std::mutex> lock(ReportLock());
  if (job == kNoJob || job != g_current.id) return 0;
  TransferDialog* dialog = g_current.dialog;
  if (dialog == nullptr || dialog->StopRequested.load()) return 0;
  if (row < 1 || row > dialog->ScaleCount) return 0;

  dialog->ScaleEntries[row].RowState.store(state, std::memory_order_relaxed);
  // Unsigned arithmetic, so a wrap of the tick counter does no harm.
  const uint32_t seconds = (dialog->Env().TickCount() - start_tick) / 1000u;
  dialog->ScaleEntries[row].Count.store(count, std::memory_order_relaxed);
  dialog->ScaleEntries[row].Seconds.store(seconds, std::memory_order_relaxed);
  const StatusText text = TextFor(kind, state, data_type);
  // The translation is the format: it may carry other placeholders than the
  // source, which the formatter takes safely.
  std::u16string shown = FormatText(text, dialog->Translate(text.format), progress, count, seconds);

  if (kind == ReportKind::Receive && dialog->StopRequested.load()) return 0;
  dialog->PostStatus(row, std::move(shown));
  return 1;
}

void ReportWorkerDetail(JobId job, int32_t row, const char* text) {
  std::lock_guard<std::mutex> lock(ReportLock());
  if (job == kNoJob || job != g_current.id || text == nullptr) return;
  TransferDialog* dialog = g_current.dialog;
  if (dialog == nullptr || row < 1 || row > dialog->ScaleCount) return;
  dialog->SetRowDetail(row, text);
}

}  // namespace veltrax
