#include "controller/report_worker_state.h"

#include <mutex>

#include "controller/Unit_FrmTransfer.h"
#include "controller/status_format.h"
#include "controller/worker_state.h"
#include "platform/ticks.h"

namespace veltrax {
namespace {

// The receive table whose count is of 1024-byte blocks, shown as kilobytes.
constexpr int32_t kBlockTable = 1999;

// Guards the reference to the dialog: a report holds it for as long as it
// uses the dialog, and the dialog clears the reference under it before it
// is destroyed.
std::mutex& ReportLock() {
  static std::mutex lock;
  return lock;
}

TFrmTransfer* g_dialog = nullptr;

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
      return {u"下发成功, %d 条(%ds)！", 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {u"删除成功, %d 条(%ds)！", 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? u"回收成功!(%dkb,%ds)" : u"回收成功!(%d 条,%ds)",
              2,
              {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {u"删除成功!(%ds)", 1, {Arg::Seconds}};
  }
  return Plain(u"未知错误");
}

StatusText ProgressText(ReportKind kind, bool kilobytes) {
  switch (kind) {
    case ReportKind::Send:
      return {u"下发中,%d%%(已发 %d 条),%ds...", 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {u"删除中,%d%%(已删除 %d 条),%ds...", 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? u"回收中,已回收 %dkb,%ds..." : u"回收中,已回收 %d 条,%ds...",
              2,
              {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {u"删除中,已删除 %d 条,%ds...", 2, {Arg::Count, Arg::Seconds}};
  }
  return Plain(u"未知错误");
}

const char16_t* FailedText(ReportKind kind) {
  switch (kind) {
    case ReportKind::Send:
      return u"下发失败";
    case ReportKind::Receive:
      return u"回收失败";
    case ReportKind::SendOrDelete:
    case ReportKind::Delete:
      return u"删除失败";
  }
  return u"未知错误";
}

StatusText TextFor(ReportKind kind, int32_t state, int32_t data_type) {
  const bool kilobytes = kind == ReportKind::Receive && data_type == kBlockTable;
  switch (state) {
    case Done:
      return SuccessText(kind, kilobytes);
    case Connecting:
      return Plain(u"连接中...");
    case Transferring:
      return ProgressText(kind, kilobytes);
    case FileOpenError:
      return Plain(u"文件打开异常");
    case ConnectError:
      return Plain(u"连接异常");
    case TransferFailed:
      return Plain(FailedText(kind));
    case HostLookupFailed:
      return Plain(u"域名解析失败");
    case NotRegistered:
      return Plain(u"无注册信息");
    case WrongPassword:
      return Plain(u"密码错误");
    case Timeout:
      return Plain(u"超时");
    case CommError:
      return Plain(u"通讯异常");
    case UserStopped:
      return Plain(u"人为中止");
    default:
      return Plain(u"未知错误");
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

void AttachReportDialog(TFrmTransfer* dialog) {
  std::lock_guard<std::mutex> lock(ReportLock());
  g_dialog = dialog;
}

void DetachReportDialog(TFrmTransfer* dialog) {
  std::lock_guard<std::mutex> lock(ReportLock());
  if (g_dialog == dialog) g_dialog = nullptr;
}

int ReportWorkerState(ReportKind kind, int32_t state, int32_t progress, int32_t row,
                      uint32_t start_tick, int32_t count, int32_t data_type) {
  std::lock_guard<std::mutex> lock(ReportLock());
  TFrmTransfer* dialog = g_dialog;
  if (dialog == nullptr || dialog->StopRequested.load()) return 0;
  if (row < 1 || row > dialog->ScaleCount) return 0;

  dialog->ScaleEntries[row].RowState.store(state, std::memory_order_relaxed);
  // Unsigned arithmetic, so a wrap of the tick counter does no harm.
  const uint32_t seconds = (platform::TickCount() - start_tick) / 1000u;
  const StatusText text = TextFor(kind, state, data_type);
  // The translation is the format: it may carry other placeholders than the
  // source, which the formatter takes safely.
  std::u16string shown = FormatText(text, dialog->Translate(text.format), progress, count, seconds);

  if (kind == ReportKind::Receive && dialog->StopRequested.load()) return 0;
  dialog->PostStatus(row, std::move(shown));
  return 1;
}

}  // namespace veltrax
