// TransferDialog: the progress dialog of one transfer call and all controller
// state of its job: the settings files, the scale rows, the settings the
// converters read, the frame file, the poll and the end rules.
//
// Threads: everything here runs on the dialog's thread (the host's calling
// thread), except Translate, StopRequested and the rows' RowState, which
// workers reach through ReportWorkerState.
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
#include "job/job_id.h"
#include "job/worker_job.h"
#include "platform/env.h"
#include "platform/stop_signal.h"
#include "platform/view.h"
#include "records/escape_marks.h"
#include "settings/address_book.h"

namespace veltrax {

// Grid columns of a scale row.
inline constexpr int kColumnScaleNo = 0;
inline constexpr int kColumnAddress = 1;
inline constexpr int kColumnPort = 2;
inline constexpr int kColumnStatus = 3;

// The poll reads the rows' states this often while a job runs.
inline constexpr unsigned kPollIntervalMs = 200;

inline constexpr int kPortWhenNone = 3001;
inline constexpr int kRelayPort = 56666;

class TransferDialog final : public platform::ViewEvents {
 public:
  // The dialog draws through view (which must not be null). Once built it is
  // the current job's dialog, the one that worker reports reach.
  // Every service of the system the job uses comes from env, which
  // outlives the dialog and every worker it starts.
  TransferDialog(platform::Env& env, std::shared_ptr<platform::View> view);
  // Ends the job first (a late report of its workers then finds no job),
  // then closes the address files, deletes TempFilePath and releases
  // Language.ini.
  ~TransferDialog();
  TransferDialog(const TransferDialog&) = delete;
  TransferDialog& operator=(const TransferDialog&) = delete;

  bool ShowDialog = true;
  std::u16string ApplicationPath;
  int32_t ScaleCount = 0;
  std::array<ScaleEntry, kMaxScaleRows + 1> ScaleEntries{};
  bool LANMode = true;
  uint32_t ScaleId = 0;
  std::string ScalePassword;
  std::string RelayHost;
  std::u16string TempFilePath;
  int32_t FrameCount = 0;
  int32_t PriceDecimals = 2;
  bool SellByDateMode = true;
  bool PluName2Off = false;
  EscapeReplaceMode EscapeReplace = EscapeReplaceMode::ReplaceAllIgnoreCase;
  std::atomic<bool> StopRequested{false};
  bool AllFinished = false;
  int32_t FinalResult = 0;

  // The call's Env, handed to the workers.
  platform::Env& Env() const { return env_; }

  // The job's identity; its workers report with it. Any thread.
  JobId Job() const { return job_; }

  // The job's Stop as a signal its workers' waits select on: raised with
  // StopRequested (also when that came first). Dialog thread.
  void SetStopSignal(std::shared_ptr<platform::StopSignal> stop);
  const std::shared_ptr<platform::StopSignal>& StopSignal() const { return stop_signal_; }

  // Language and fonts from ApplicationPath (config.ini, Language.ini).
  void LoadLanguage();
  // Opens ScaleAddress.ini (main_path) and, when new_path is not empty,
  // ScaleAddress_new.ini; reads PluName2Flag into PluName2Off.
  void OpenAddressFiles(std::u16string main_path, std::u16string new_path);
  // Null before OpenAddressFiles.
  settings::AddressBook* Addresses() { return addresses_.get(); }
  const settings::AddressBook* Addresses() const { return addresses_.get(); }
  // config.ini [System] ThirdSoftSellByDateMode into SellByDateMode.
  void ReadSellByDateMode();

  // Builds the LAN rows from the caller's list (list not null) or single
  // scale number, or from the forced fixed list; writes the fixed list's
  // keys back; restarts the poll timer. Returns ScaleCount.
  int32_t LoadScaleList(const std::string* list, int32_t single);
  // The one row of a WAN job: the relay server.
  void SetUpWanRow();
  // Stores state into the row and shows Translate(source_text) as its status.
  void SetRowStatus(int row, int32_t state, const std::u16string& source_text);

  // Lets the view run what is pending (posted texts, due timers, clicks).
  void ProcessPendingEvents();
  // Runs the dialog modally until it ends with OK or Cancel.
  platform::ModalResult ShowModal();

  // Any thread.
  std::u16string Translate(std::u16string_view source);

  // Handlers; the view calls them on the dialog's thread.
  void OnShow() override;
  void OnTimer(platform::TimerId timer) override;
  void OnButtonClick() override;
  bool OnCloseQuery() override;

  // For reports: hands a status text to the dialog's thread. Any thread.
  void PostStatus(int row, std::u16string text);

  // Why row `row` ended as it did, as far as the controller knows: a row
  // that got no address names the file and sections looked in. Empty when
  // nothing is known. Dialog's thread.
  std::string RowReason(int row) const;

  // "ScaleAddress.ini in FOLDER has no IP for scale N under [N], [0N] or
  // [00N]", naming ScaleAddress_new.ini too when it is in use.
  std::string NoAddressReason(int32_t scale_no) const;

  // Keeps a worker's last facts for row's reason (see ReportWorkerDetail).
  // Any thread.
  void SetRowDetail(int row, const std::string& text);
  // Why the job start gave row no worker (its address, port or relay host
  // is unusable, and why); it then is the row's reason. Dialog's thread.
  void SetRowStartReason(int row, std::string reason);

  // A warning of the call (English, UTF-8): kept for the job log and handed
  // to the view, or, when the view does not tell the user itself, written
  // to the system's debug output. Dialog's thread.
  void Warn(const std::string& text);
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // Why the job did not start: kept for the job log and handed to the view.
  // Dialog's thread.
  void RefuseStart(const std::string& reason);
  const std::string& StartRefusal() const { return start_refusal_; }

  // A write of the call's [TransLog] or RESULT keys into ScaleAddress.ini
  // failed: the first failure is warned of, and the call cannot succeed any
  // more (a job whose rows all ended Done ends with -1). Dialog's thread.
  void NoteResultsUnrecorded();
  bool ResultsUnrecorded() const { return results_unrecorded_; }

 private:
  // The timers' work: the poll of the rows, the countdown to the close, the
  // hide of a hidden job's dialog.
  void Poll();
  void AutoCloseTick();
  void AutoHide();
  void EndOfJob();
  // Warns of the settings files given that begin with a UTF-8 mark.
  void WarnOfUtf8Mark(const std::u16string& path, bool utf16_only);
  // RowReason without the workers' facts.
  std::string ControllerReason(int row) const;
  // Stops the timers and lets go of the files, Language.ini and the socket
  // library.
  void Release();
  // Fills entry `row` for scale n and gives the address text as read; false
  // when the scale has no usable address.
  bool AddScaleRow(int row, int n, std::string& ip);

  platform::Env& env_;
  std::shared_ptr<platform::View> view_;
  // 150 KB: on the heap, since a call keeps its dialog on the host's stack.
  JobId job_ = kNoJob;
  std::shared_ptr<platform::StopSignal> stop_signal_;
  Language language_;
  std::unique_ptr<settings::AddressBook> addresses_;
  bool socket_library_started_ = false;
  bool close_refused_ = true;   // on until the job ends
  bool finished_mark_ = false;  // the button has become the close button
  int32_t auto_close_countdown_ = 0;
  // The workers' last facts per row; written on worker threads.
  mutable std::mutex detail_lock_;
  std::array<std::string, kMaxScaleRows + 1> row_details_;
  // Dialog's thread only.
  std::array<std::string, kMaxScaleRows + 1> row_start_reasons_;
  std::vector<std::string> warnings_;
  std::string start_refusal_;
  bool results_unrecorded_ = false;
};

}  // namespace veltrax
