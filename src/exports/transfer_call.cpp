#include "exports/transfer_call.h"

#include "controller/call_warnings.h"
#include "controller/job_log.h"
#include "exports/library_state.h"
#include "job/wire_trace.h"
#include "platform/view.h"

namespace veltrax {

namespace {
constexpr int32_t kJobFailed = -1;
}

std::recursive_mutex& LibraryCallLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

// Appends the call to the job log, when ScaleAddress.ini names one.
void LogCall(TransferDialog& dialog, const std::string& call, int32_t started, int32_t result) {
  if (dialog.Addresses() == nullptr) return;
  const std::u16string path =
      JobLogPath(dialog.ApplicationPath, dialog.Addresses()->ReadJobLogFile());
  if (path.empty()) return;
  JobLogEntry entry;
  entry.Call = call;
  entry.StartCode = started;
  entry.Result = result;
  entry.StartRefusal = dialog.StartRefusal();
  entry.Warnings = dialog.Warnings();
  for (int row = 1; started >= 0 && row <= dialog.ScaleCount; ++row) {
    const ScaleEntry& e = dialog.ScaleEntries[row];
    JobLogRow r;
    r.ScaleNo = e.ScaleNo;
    // The WAN row's peer is the relay, which its address cell does not name.
    r.Address = dialog.LANMode ? std::string(e.IpText) : dialog.RelayHost;
    r.Port = e.Port;
    r.State = e.RowState.load(std::memory_order_relaxed);
    r.Count = e.Count.load(std::memory_order_relaxed);
    r.Seconds = e.Seconds.load(std::memory_order_relaxed);
    r.Reason = dialog.RowReason(row);
    entry.Rows.push_back(std::move(r));
  }
  // A log that cannot be written changes nothing of the call, but the
  // operator who set it up must learn why it stays empty.
  platform::Env& env = dialog.Env();
  env.SetLastFileError(0);
  if (!AppendJobLog(env, path, FormatJobLogEntry(entry, env.LocalNow()))) {
    const int error = env.LastFileError();
    dialog.Warn(JobLogWarning(path, error != 0 ? env.FileErrorText(error) : "unknown error"));
  }
}

// The job log's share of the wire trace: [Log] Trace=1 with a [Log] File.
// Its lines go in as they happen, ahead of the call's own entry, each ended
// by CR LF like the rest of the log, and rotate with it.
WireTraceWriter JobLogTrace(TransferDialog& dialog) {
  if (dialog.Addresses() == nullptr || !dialog.Addresses()->ReadJobLogTrace()) return {};
  const std::u16string path =
      JobLogPath(dialog.ApplicationPath, dialog.Addresses()->ReadJobLogFile());
  if (path.empty()) return {};
  // The workers that write it end before the call's Env does.
  return [&env = dialog.Env(), path](const std::string& text) {
    std::string lines;
    for (const char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    (void)AppendJobLog(env, path, lines);
  };
}

}  // namespace

int32_t RunTransferCall(platform::Env& env, const std::string& call, bool reads_sell_by_date,
                        const std::function<int32_t(TransferDialog&)>& start) {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  LibraryState& lib = Library();
  ResolveApplicationPath(env);
  std::u16string main_path = lib.ApplicationPath + u"ScaleAddress.ini";
  std::u16string new_path = lib.ApplicationPath + u"ScaleAddress_new.ini";
  // The second address book is used only when it exists as the call starts.
  if (!env.FileExists(new_path)) new_path.clear();

  TransferDialog dialog(env, platform::CreateView());
  dialog.ShowDialog = lib.ShowDialog;
  dialog.ApplicationPath = lib.ApplicationPath;
  dialog.LoadLanguage();
  dialog.OpenAddressFiles(main_path, new_path);
  if (reads_sell_by_date) dialog.ReadSellByDateMode();

  BeginJobWireTrace(JobLogTrace(dialog));
  int32_t started = start(dialog);
  if (started < 0) {
    LogCall(dialog, call, started, started);
    return started;
  }
  platform::ModalResult closed = dialog.ShowModal();
  int32_t result = closed == platform::ModalResult::Ok ? dialog.FinalResult : kJobFailed;
  // The host would read results that are not this call's.
  if (dialog.ResultsUnrecorded() && result == 0) result = kJobFailed;
  LogCall(dialog, call, started, result);
  return result;
}

void RunEmptyDialog(platform::Env& env) {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  TransferDialog dialog(env, platform::CreateView());
  // Always visible, whatever ShowDialog says; an empty folder stays empty, so
  // config.ini and Language.ini are then looked for in the current folder.
  dialog.ApplicationPath = Library().ApplicationPath;
  dialog.LoadLanguage();
  dialog.ShowModal();
}

}  // namespace veltrax
