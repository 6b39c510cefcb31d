#include "exports/transfer_call.h"

#include <string>

#include "controller/call_warnings.h"
#include "controller/job_log.h"
#include "controller/job_start.h"
#include "exports/library_state.h"
#include "handoff/wire_trace.h"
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
void LogCall(Job& job, TransferDialog& dialog, const std::string& call, int32_t started,
             int32_t result) {
  if (job.addresses == nullptr) return;
  const std::u16string path =
      JobLogPath(job.settings.application_path, job.addresses->ReadJobLogFile());
  if (path.empty()) return;
  JobLogEntry entry;
  entry.call = call;
  entry.start_code = started;
  entry.result = result;
  entry.start_refusal = job.start_refusal;
  entry.warnings = job.warnings;
  for (int row = 1; started >= 0 && row <= job.scale_count; ++row) {
    const ScaleEntry& e = job.rows[static_cast<size_t>(row)];
    JobLogRow r;
    r.scale_no = e.scale_no;
    // The WAN row's peer is the relay, which its address cell does not name.
    r.address = job.settings.lan_mode ? std::string(e.ip_text) : job.settings.relay_host;
    r.port = e.port;
    r.state = e.row_state.load(std::memory_order_relaxed);
    r.count = e.count.load(std::memory_order_relaxed);
    r.seconds = e.seconds.load(std::memory_order_relaxed);
    r.reason = job.RowReason(row);
    entry.rows.push_back(std::move(r));
  }
  // A log that cannot be written changes nothing of the call, but the
  // operator who set it up must learn why it stays empty.
  const platform::FileResult logged =
      AppendJobLog(job.env, path, FormatJobLogEntry(entry, job.env.LocalNow()));
  if (!logged) {
    const int error = logged.Error();
    dialog.Warn(JobLogWarning(path, error != 0 ? job.env.FileErrorText(error) : "unknown error"));
  }
}

// The job log's share of the wire trace: [Log] Trace=1 with a [Log] File.
// Its lines go in as they happen, ahead of the call's own entry, each ended
// by CR LF like the rest of the log, and rotate with it.
WireTraceWriter JobLogTrace(Job& job) {
  if (job.addresses == nullptr || !job.addresses->ReadJobLogTrace()) return {};
  const std::u16string path =
      JobLogPath(job.settings.application_path, job.addresses->ReadJobLogFile());
  if (path.empty()) return {};
  platform::Env& env = job.env;
  return [&env, path](const std::string& text) {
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
                        const std::function<int32_t(Job&, TransferDialog&)>& start) {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  LibraryState& lib = Library();
  ResolveApplicationPath(env);
  std::u16string main_path = lib.application_path + u"ScaleAddress.ini";
  std::u16string new_path = lib.application_path + u"ScaleAddress_new.ini";
  // The second address book is used only when it exists as the call starts.
  if (!env.FileExists(new_path)) new_path.clear();

  // The job outlives its dialog: the dialog draws it until the call returns.
  Job job(env);
  job.settings.show_dialog = lib.show_dialog;
  job.settings.application_path = lib.application_path;
  job.LoadLanguage();
  job.OpenAddressFiles(main_path, new_path);
  if (reads_sell_by_date) job.ReadSellByDateMode();
  TransferDialog dialog(platform::CreateView(), job);

  BeginJobWireTrace(JobLogTrace(job));
  int32_t started = start(job, dialog);
  if (started < 0) {
    LogCall(job, dialog, call, started, started);
    return started;
  }
  platform::ModalResult closed = dialog.ShowModal();
  int32_t result = closed == platform::ModalResult::Ok ? job.final_result : kJobFailed;
  // The host would read results that are not this call's.
  if (job.results_unrecorded && result == 0) result = kJobFailed;
  LogCall(job, dialog, call, started, result);
  return result;
}

void RunEmptyDialog(platform::Env& env) {
  std::lock_guard<std::recursive_mutex> serialised(LibraryCallLock());
  Job job(env);
  // Always visible, whatever ShowDialog says; an empty folder stays empty, so
  // config.ini and Language.ini are then looked for in the current folder.
  job.settings.application_path = Library().application_path;
  job.LoadLanguage();
  TransferDialog dialog(platform::CreateView(), job);
  dialog.ShowModal();
}

namespace {

std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// The call as the job log names it. Texts are quoted as passed.
std::string Quote(const char* text) { return "\"" + Arg(text) + "\""; }

}  // namespace

int32_t SendCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                 int32_t format, int32_t delete_flag, bool or_delete) {
  std::string call = std::string(or_delete ? "SendOrDeleteDataToScale" : "SendDataToScale") +
                     "(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
                     ", DataFileName=" + Quote(file) + ", DataFormat=" + std::to_string(format);
  if (or_delete) call += ", DeleteFlag=" + std::to_string(delete_flag);
  call += ")";
  return RunTransferCall(env, call, true, [&](Job& job, TransferDialog& dialog) {
    return StartSend(job, dialog, Arg(list), data_type, Arg(file), format, delete_flag);
  });
}

int32_t RecvCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                 int32_t to_no, const char* dest) {
  const std::string call =
      "RecvDataFromScale(ScaleNo=" + std::to_string(scale_no) +
      ", DataType=" + std::to_string(data_type) + ", FromNo=" + std::to_string(from_no) +
      ", ToNo=" + std::to_string(to_no) + ", DestFileName=" + Quote(dest) + ")";
  return RunTransferCall(env, call, false, [&](Job& job, TransferDialog& dialog) {
    return StartReceive(job, dialog, scale_no, data_type, from_no, to_no, Arg(dest));
  });
}

int32_t DeleteCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                   int32_t to_no) {
  const std::string call =
      "DeleteDataFromScale(ScaleNoList=" + Quote(list) + ", DataType=" + std::to_string(data_type) +
      ", FromNo=" + std::to_string(from_no) + ", ToNo=" + std::to_string(to_no) + ")";
  return RunTransferCall(env, call, false, [&](Job& job, TransferDialog& dialog) {
    return StartDelete(job, dialog, Arg(list), data_type, from_no, to_no);
  });
}

}  // namespace veltrax
