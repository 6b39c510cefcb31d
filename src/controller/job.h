// Job: one transfer call's job, owned by the call. It holds the settings
// read once at the start, the rows, the frame file and its frame count, the
// stop flag and the result, and the reporter its workers report to. The
// dialog (transfer_dialog.h) only draws it.
//
// Threads: everything here is used on the call's thread (the dialog's),
// except the rows' live fields, stop_requested, Translate and SetRowDetail,
// which workers reach through the reporter.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "controller/language.h"
#include "controller/scale_entry.h"
#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/env.h"
#include "platform/stop_signal.h"
#include "platform/view.h"
#include "records/escape_marks.h"
#include "settings/address_book.h"
#include "settings/scale_limits.h"

namespace veltrax {

inline constexpr int kPortWhenNone = 3001;
using settings::kRelayPort;

// What the call reads of the library's state and the settings files, once,
// before the job starts.
struct JobSettings {
  bool show_dialog = true;
  std::u16string application_path;  // ends with its separator, or is empty
  bool lan_mode = true;
  uint32_t scale_id = 0;
  std::string scale_password;
  std::string relay_host;
  int32_t price_decimals = 2;
  bool sell_by_date_mode = true;
  bool plu_name2_off = false;
  EscapeReplaceMode escape_replace = EscapeReplaceMode::ReplaceAllIgnoreCase;
};

struct Job;

// The reporter of one job: where its workers' reports and notes go. The job
// owns it, and every worker shares it, so a worker that outlives its call
// (after a stop) reaches this reporter, detached by then, and never the job
// of a later call. Report and Detail run on worker threads and never wait
// for the dialog's thread; the rest runs on the call's thread.
class RowStateReporter final : public Reporter {
 public:
  explicit RowStateReporter(Job& job) : job_(&job) {}

  // 1 when the report was applied and the worker may go on; 0, changing
  // nothing, when the job is over (detached), Stop was pressed, or row is not
  // one of the job's rows.
  //   progress: per-mille of the frames done (shown as a whole percent)
  //   start_tick: the Env's TickCount when the worker started
  //   count: records, delete frames or (a table received in blocks) blocks
  //   data_type: the job's table code (a table received in blocks shows kb)
  int Report(ReportKind kind, WorkerState state, int32_t progress, int32_t row, uint32_t start_tick,
             int32_t count, int32_t data_type) override;
  // Keeps text as row's last worker facts while the job lasts.
  void Detail(int32_t row, const std::string& text) override;

  // The view the status texts are posted to (null: none, the texts are
  // dropped). The dialog sets it while it draws the job.
  void ShowOn(platform::View* view);
  // Ends the job for its workers: once this returns, no report touches the
  // job or its view any more.
  void Detach();

 private:
  std::mutex lock_;
  Job* job_;
  platform::View* view_ = nullptr;
};

struct Job {
  // env outlives the job and every worker it starts.
  explicit Job(platform::Env& env);
  // Detaches the reporter first (a late report then finds no job), then
  // closes the address files, deletes the frame file and lets go of
  // Language.ini.
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  platform::Env& env;
  JobSettings settings;
  int32_t scale_count = 0;
  // Row i is grid row i; entry 0 is unused.
  std::array<ScaleEntry, kMaxScaleRows + 1> rows{};
  std::u16string frame_file;  // in tmp/, deleted with the job; empty: none
  int32_t frame_count = 0;
  std::atomic<bool> stop_requested{false};
  // Raised with stop_requested, so every waiting worker wakes at once; made
  // by the job start (dialog thread).
  std::shared_ptr<platform::StopSignal> stop_signal;
  bool all_finished = false;
  int32_t final_result = 0;

  Language language;
  // Null before OpenAddressFiles.
  std::unique_ptr<settings::AddressBook> addresses;
  // The call's warnings (English, UTF-8), in order, for the job log.
  std::vector<std::string> warnings;
  // Why the job did not start, when it did not.
  std::string start_refusal;
  // A write of the call's [TransLog] or RESULT keys failed: the call cannot
  // succeed any more.
  bool results_unrecorded = false;

  std::shared_ptr<RowStateReporter> reporter;

  // Language and fonts from settings.application_path (config.ini,
  // Language.ini).
  void LoadLanguage();
  // Opens ScaleAddress.ini (main_path) and, when new_path is not empty,
  // ScaleAddress_new.ini; reads PluName2Flag into the settings.
  void OpenAddressFiles(std::u16string main_path, std::u16string new_path);
  // config.ini [System] ThirdSoftSellByDateMode into the settings.
  void ReadSellByDateMode();
  // [Scale] of ScaleAddress.ini into the settings (defaults when it is not
  // open).
  void LoadScaleSettings();
  // Any thread.
  std::u16string Translate(std::u16string_view source);

  // Builds the LAN rows from the caller's list (list not null) or single
  // scale number, or from the forced fixed list; writes the fixed list's
  // keys back. Returns scale_count.
  int32_t LoadScaleList(const std::string* list, int32_t single);
  // The one row of a WAN job (which the job then is): the relay server.
  void SetUpWanRow();

  // Why row `row` ended as it did, as far as the controller knows: a row
  // that got no address names the file and sections looked in. Empty when
  // nothing is known.
  std::string RowReason(int row) const;
  // "ScaleAddress.ini in FOLDER has no IP for scale N under [N], [0N] or
  // [00N]", naming ScaleAddress_new.ini too when it is in use.
  std::string NoAddressReason(int32_t scale_no) const;
  // Keeps a worker's last facts for row's reason. Any thread.
  void SetRowDetail(int row, const std::string& text);
  // Why the job start gave row no worker (its address, port or relay host
  // is unusable, and why); it then is the row's reason.
  void SetRowStartReason(int row, std::string reason);

 private:
  // Warns of the settings files given that begin with a UTF-8 mark.
  void WarnOfUtf8Mark(const std::u16string& path, bool utf16_only);
  // RowReason without the workers' facts.
  std::string ControllerReason(int row) const;
  // Fills row `row` for scale n; false when the scale has no usable address.
  bool AddScaleRow(int row, int n);

  // The workers' last facts per row; written on worker threads.
  mutable std::mutex detail_lock_;
  std::array<std::string, kMaxScaleRows + 1> row_details_;
  std::array<std::string, kMaxScaleRows + 1> row_start_reasons_;
};

}  // namespace veltrax
