// The job start of the four transfer calls: the [Scale] settings and the job
// log, the rows, the frame file in tmp, and one worker per usable row.
#include "controller/job_start.h"

#include <functional>
#include <optional>

#include "controller/frame_file_name.h"
#include "controller/interface_texts.h"
#include "controller/report_worker_state.h"
#include "controller/row_routes.h"
#include "handoff/worker_job.h"
#include "handoff/worker_state.h"
#include "platform/path_separator.h"
#include "platform/utf.h"
#include "records/delete_request_list.h"
#include "records/frame_packing.h"
#include "records/table_catalog.h"
#include "settings/address_book.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/send_worker.h"

namespace veltrax {
namespace {

constexpr int32_t kNoUsableScale = -1;
constexpr int32_t kBadDataFormat = -2;
constexpr int32_t kNoDataFileOrTable = -3;
constexpr int32_t kNoConverterOrRange = -4;
constexpr int32_t kNothingConverted = -5;

constexpr int32_t kPrebuiltBlockSize = 1500;
// The copied frame file settles before the workers open it.
constexpr uint32_t kPrebuiltCopyPauseMs = 200;
// Workers start a little apart, so their first connects do not all coincide.
constexpr uint32_t kWorkerStartPauseMs = 5;
// Ends the start with code and says why.
int32_t Refuse(TransferDialog& dialog, int32_t code, const std::string& reason) {
  dialog.RefuseStart(reason);
  return code;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The rows of the job, as its way to its scales has them. kNoUsableScale
// when there is none (for a receive: when there is not exactly one).
int32_t SettleRows(Job& job, TransferDialog& dialog, const std::string* list, int32_t single,
                   bool exactly_one) {
  for (ScaleEntry& entry : job.rows) entry.Clear();
  const std::optional<std::string> refusal =
      RowRoutesOf(job.settings).SettleRows(job, dialog, list, single, exactly_one);
  return refusal ? Refuse(dialog, kNoUsableScale, *refusal) : 0;
}

// The frame file that could not be made, with the system's error when one
// failed.
std::string FrameFileReason(Job& job, int error) {
  std::string reason =
      "the frame file " + platform::Utf16ToUtf8(job.frame_file) + " could not be written";
  if (error != 0) reason += ": " + job.env.FileErrorText(error);
  return reason;
}

void PrepareFrameFile(Job& job) {
  const std::u16string folder = job.settings.application_path + u"tmp";
  // A folder that cannot be made is not reported here: the frame file then
  // fails to open and the start fails with its own code.
  job.env.CreateFolder(folder);
  // Frame files of processes that ended in a job (killed, crashed) would
  // stay for ever: no later call would know them as its own.
  (void)RemoveOrphanFrameFiles(job.env, folder);
  job.frame_file = folder + platform::kPathSeparator +
                   FrameFileName(job.env.CurrentProcessId(), job.env.TickCount());
  job.frame_count = 0;
}

// Starts one worker per row with a usable address and port, each with its
// own worker job.
void StartRows(Job& job, TransferDialog& dialog, ReportKind kind,
               const std::function<void(ScaleJobFields&)>& add_job_fields, bool process_events) {
  const WorkerStart start = WorkerStartOf(kind, job);
  // The job's Stop as a signal the workers' waits select on.
  job.stop_signal = job.env.CreateStopSignal();
  if (job.stop_requested.load()) job.stop_signal->Raise();
  const RowRoutes& routes = RowRoutesOf(job.settings);
  for (int row = 1; row <= job.scale_count; ++row) {
    const RowRoute reach = routes.RouteOf(job, job.rows[static_cast<size_t>(row)]);
    if (reach.route) {
      dialog.SetRowStatus(row, WorkerState::Connecting, texts::kRowStarted);
      ScaleJobFields fields;
      fields.row = row;
      fields.route = reach.route;
      fields.frame_count = job.frame_count;
      fields.file_path = job.env.Utf16ToAnsi(job.frame_file);
      if (add_job_fields) add_job_fields(fields);
      if (PathsFitWorkerJob(fields)) {
        const WorkerJob worker_job(fields, job.stop_signal);
        if (!job.env.StartDetachedThread(
                [start, worker_job] { RunWorkerThread(worker_job, start); })) {
          // No thread, no worker: the row must not wait for one forever.
          dialog.SetRowStatus(row, WorkerState::TransferFailed, FailedText(kind));
        }
        job.env.SleepMs(kWorkerStartPauseMs);
      } else {
        // Its worker would open or create a file under the cut name.
        dialog.SetRowStatus(row, WorkerState::FileOpenError, texts::kFileOpenError);
      }
    } else {
      dialog.SetRowStatus(row, WorkerState::TransferFailed, reach.status);
      job.SetRowStartReason(row, reach.reason);
    }
    if (process_events) dialog.ProcessPendingEvents();
  }
}

// The frame file of a send; its frame count, or a start code (refused with
// its reason).
int32_t MakeSendFrames(Job& job, TransferDialog& dialog, int32_t data_type,
                       const std::u16string& data_file, int32_t data_format, int32_t delete_flag) {
  platform::Env& env = job.env;
  const std::string file = Quoted(platform::Utf16ToUtf8(data_file));
  const records::TableInfo* table = records::FindTable(data_type);
  // Only a table sent from text lines has a prebuilt form: the clock's and
  // the binary file's frames are always made here.
  const bool converts = data_format == 0 || (table != nullptr && table->convert != nullptr &&
                                             table->source != records::SendSource::TextFile);
  if (!converts) {
    // A prebuilt frame file is sent as it stands: whole 1500-byte blocks.
    const int64_t size = env.FileSizeOf(data_file);
    // A copy cut short (a full disk) would send a frame file the host never
    // made.
    if (const platform::FileResult copied = env.CopyFileOver(data_file, job.frame_file); !copied) {
      return Refuse(dialog, kNothingConverted,
                    "the prebuilt frame file " + file +
                        " could not be copied: " + FrameFileReason(job, copied.Error()));
    }
    env.SleepMs(kPrebuiltCopyPauseMs);
    const int32_t frames = size < 0 ? 0 : static_cast<int32_t>(size / kPrebuiltBlockSize);
    if (frames <= 0) {
      return Refuse(dialog, kNothingConverted,
                    "the prebuilt frame file " + file + " holds no whole 1500-byte block");
    }
    return frames;
  }
  const records::Converter convert = table != nullptr ? table->convert : nullptr;
  if (convert == nullptr) {
    return Refuse(dialog, kNoConverterOrRange,
                  "there is no converter for table " + std::to_string(data_type) +
                      " (a prebuilt frame file is sent with DataFormat 1)");
  }
  records::ConverterInput input;
  input.host_data_path = data_file;
  input.frame_path = job.frame_file;
  input.data_type = data_type;
  input.delete_flag = delete_flag;
  input.price_decimals = job.settings.price_decimals;
  input.sell_by_date_mode = job.settings.sell_by_date_mode;
  input.plu_name2_off = job.settings.plu_name2_off;
  input.escape_replace = job.settings.escape_replace;
  const records::FrameFileResult converted = convert(env, input);
  const int32_t frames = converted.frames;
  const int error = converted.error;
  if (frames == records::kHostFileNotOpened) {
    return Refuse(dialog, kNothingConverted,
                  "the data file " + file + " could not be opened" +
                      (error != 0 ? ": " + env.FileErrorText(error) : std::string()));
  }
  if (frames < 0) return Refuse(dialog, kNothingConverted, FrameFileReason(job, error));
  if (frames == 0) {
    return Refuse(dialog, kNothingConverted,
                  "nothing of the data file " + file + " became a record of table " +
                      std::to_string(data_type));
  }
  return frames;
}

}  // namespace

WorkerStart WorkerStartOf(ReportKind kind, Job& job) {
  WorkerStart start;
  start.kind = kind;
  start.reporter = job.reporter;
  start.env = &job.env;
  switch (kind) {
    case ReportKind::Send:
    case ReportKind::SendOrDelete:
      start.run = &RunSendWorker;
      break;
    case ReportKind::Receive:
      start.run = &RunReceiveWorker;
      break;
    case ReportKind::Delete:
      start.run = &RunDeleteWorker;
      break;
  }
  return start;
}

int32_t StartSend(Job& job, TransferDialog& dialog, const std::string& scale_no_list,
                  int32_t data_type, const std::string& data_file_name, int32_t data_format,
                  int32_t delete_flag) {
  job.LoadScaleSettings();
  if (job.addresses != nullptr) {
    settings::TransLogEntry log;
    log.lan_mode = job.settings.lan_mode;
    log.scale_no_list = scale_no_list;
    log.data_type = data_type;
    log.data_file_name = data_file_name;
    log.data_format = data_format;
    // A log that cannot be written does not stop the job, but the call can
    // no longer succeed: its record is not what the host will read.
    if (!job.addresses->WriteTransLog(log)) dialog.NoteResultsUnrecorded();
  }
  if (int32_t refused = SettleRows(job, dialog, &scale_no_list, 0, false); refused != 0) {
    return refused;
  }
  if (data_format != 0 && data_format != 1) {
    return Refuse(dialog, kBadDataFormat,
                  "DataFormat " + std::to_string(data_format) +
                      " is neither 0 (a host data file) nor 1 (a prebuilt frame file)");
  }
  PrepareFrameFile(job);
  const std::u16string data_file = job.env.AnsiToUtf16(data_file_name);
  const records::TableInfo* table = records::FindTable(data_type);
  // The clock's frames are made from the time: there is no data file.
  const bool from_clock = table != nullptr && table->source == records::SendSource::Clock;
  if (!from_clock && !job.env.FileExists(data_file)) {
    return Refuse(dialog, kNoDataFileOrTable,
                  "the data file " + Quoted(data_file_name) + " does not exist");
  }

  const int32_t frames =
      MakeSendFrames(job, dialog, data_type, data_file, data_format, delete_flag);
  if (frames < 0) return frames;
  job.frame_count = frames;

  StartRows(job, dialog, delete_flag == 0 ? ReportKind::Send : ReportKind::SendOrDelete, nullptr,
            true);
  return 0;
}

int32_t StartReceive(Job& job, TransferDialog& dialog, int32_t scale_no, int32_t data_type,
                     int32_t from_no, int32_t to_no, const std::string& dest_file_name) {
  job.LoadScaleSettings();
  if (int32_t refused = SettleRows(job, dialog, nullptr, scale_no, true); refused != 0) {
    return refused;
  }
  PrepareFrameFile(job);
  if (!records::IsReceivable(data_type)) {
    return Refuse(dialog, kNoDataFileOrTable,
                  "table " + std::to_string(data_type) + " is not one a receive takes");
  }
  const bool plu_name2_off = job.settings.plu_name2_off;
  StartRows(
      job, dialog, ReportKind::Receive,
      [&](ScaleJobFields& fields) {
        fields.dest_file_name = dest_file_name;
        fields.from_no = from_no;
        fields.to_no = to_no;
        fields.data_type = data_type;
        fields.plu_name2_off = plu_name2_off ? 1 : 0;
      },
      false);
  return 0;
}

int32_t StartDelete(Job& job, TransferDialog& dialog, const std::string& scale_no_list,
                    int32_t data_type, int32_t from_no, int32_t to_no) {
  job.LoadScaleSettings();
  if (int32_t refused = SettleRows(job, dialog, &scale_no_list, 0, false); refused != 0) {
    return refused;
  }
  PrepareFrameFile(job);
  const records::DeleteAdmission admission = records::DeleteAdmissionOf(data_type);
  const std::string table = "table " + std::to_string(data_type);
  const std::string range = "FromNo=" + std::to_string(from_no) + " ToNo=" + std::to_string(to_no);
  if (admission == records::DeleteAdmission::No) {
    return Refuse(dialog, kNoDataFileOrTable, table + " is not one a delete takes");
  }
  if (admission == records::DeleteAdmission::AllOnly && (from_no != 0 || to_no != 0)) {
    return Refuse(dialog, kNoConverterOrRange,
                  table + " can only be deleted whole (FromNo=0 ToNo=0), not " + range);
  }
  // Refused before the list is written: it would take a block per number.
  if (records::DeleteOrderCount(from_no, to_no) > records::kMaxDeleteOrders) {
    return Refuse(dialog, kNoConverterOrRange,
                  "the range " + range + " holds more than " +
                      std::to_string(records::kMaxDeleteOrders) + " record numbers");
  }
  const records::FrameFileResult list =
      records::WriteDeleteRequestList(job.env, job.frame_file, data_type, from_no, to_no);
  const int32_t frames = list.frames;
  if (frames < 0) return Refuse(dialog, kNothingConverted, FrameFileReason(job, list.error));
  if (frames == 0) {
    return Refuse(dialog, kNothingConverted, "the range " + range + " names no record number");
  }
  job.frame_count = frames;
  StartRows(job, dialog, ReportKind::Delete, nullptr, true);
  return 0;
}

}  // namespace veltrax
