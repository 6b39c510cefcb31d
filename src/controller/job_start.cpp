// The job start of the four transfer calls: the [Scale] settings and the job
// log, the rows, the frame file in tmp, and one worker per usable row.
#include "controller/job_start.h"

#include <functional>

#include "controller/frame_file_name.h"
#include "controller/interface_texts.h"
#include "controller/normalize_ip.h"
#include "controller/report_worker_state.h"
#include "job/worker_job.h"
#include "job/worker_state.h"
#include "job/worker_thread.h"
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

constexpr int32_t kDateTimeTable = 1238;
constexpr int32_t kBlockTable = 1999;
constexpr int32_t kPrebuiltBlockSize = 1500;
// The copied frame file settles before the workers open it.
constexpr uint32_t kPrebuiltCopyPauseMs = 200;
// Workers start a little apart, so their first connects do not all coincide.
constexpr uint32_t kWorkerStartPauseMs = 5;
// The relay host reaches the worker within its 20-byte bound with its
// terminator.
constexpr size_t kMaxRelayHostLength = kMaxHostBytes - 1;
static_assert(kMaxRelayHostLength == settings::kMaxRelayHostLength);

// Reads [Scale] into the dialog. False when ScaleAddress.ini is not open.
void LoadScaleSettings(TransferDialog& dialog) {
  settings::ScaleSettings scale;
  if (dialog.Addresses() != nullptr) scale = dialog.Addresses()->LoadScaleSettings();
  dialog.LANMode = scale.LANMode;
  dialog.ScalePassword = scale.ScalePassword;
  dialog.ScaleId = scale.ScaleId;
  dialog.RelayHost = scale.RelayHost;
}

// Ends the start with code and says why.
int32_t Refuse(TransferDialog& dialog, int32_t code, const std::string& reason) {
  dialog.RefuseStart(reason);
  return code;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Folder(const TransferDialog& dialog) {
  return platform::Utf16ToUtf8(dialog.ApplicationPath);
}

// Why a LAN job has not the rows it needs.
std::string NoRowsReason(const TransferDialog& dialog, const std::string* list, int32_t single,
                         int32_t rows) {
  const settings::FixScaleList fixed = dialog.Addresses() != nullptr
                                           ? dialog.Addresses()->ReadFixScaleList()
                                           : settings::FixScaleList{};
  if (fixed.Force && !fixed.ScaleNoList.empty()) {
    const std::string named =
        "the fixed list ([FixScaleList] ScaleNoList=" + Quoted(fixed.ScaleNoList) +
        " with ForceSendToFixScaleList=1)";
    if (rows < 1) return named + " names no scale 1..255";
    return named + " names " + std::to_string(rows) + " scales; a receive takes exactly one";
  }
  if (list != nullptr) return "the scale list " + Quoted(*list) + " names no scale 1..255";
  if (single < 1 || single > 255) return "scale " + std::to_string(single) + " is not 1..255";
  return dialog.NoAddressReason(single);
}

// The rows of the job: the LAN list, or the relay row. kNoUsableScale when
// there is none (for a receive: when there is not exactly one).
int32_t SettleRows(TransferDialog& dialog, const std::string* list, int32_t single,
                   bool exactly_one) {
  for (ScaleEntry& entry : dialog.ScaleEntries) entry.Clear();
  if (dialog.LANMode) {
    const int32_t rows = dialog.LoadScaleList(list, single);
    if (exactly_one ? rows != 1 : rows < 1) {
      return Refuse(dialog, kNoUsableScale, NoRowsReason(dialog, list, single, rows));
    }
    // No WAN credentials reach a LAN worker.
    dialog.ScaleId = 0;
    dialog.ScalePassword.clear();
    return 0;
  }
  const std::string wan = "WAN mode: ScaleAddress.ini in " + Folder(dialog);
  if (dialog.ScaleId == 0) {
    return Refuse(dialog, kNoUsableScale, wan + " has no usable ScaleID under [Scale]");
  }
  if (dialog.ScalePassword.empty()) {
    return Refuse(dialog, kNoUsableScale, wan + " has no Pwd under [Scale]");
  }
  dialog.SetUpWanRow();
  return 0;
}

// The frame file that could not be made, with the system's error when one
// failed.
std::string FrameFileReason(const TransferDialog& dialog, int error) {
  std::string reason =
      "the frame file " + platform::Utf16ToUtf8(dialog.TempFilePath) + " could not be written";
  if (error != 0) reason += ": " + dialog.Env().FileErrorText(error);
  return reason;
}

void PrepareTempFile(TransferDialog& dialog) {
  const std::u16string folder = dialog.ApplicationPath + u"tmp";
  // A folder that cannot be made is not reported here: the frame file then
  // fails to open and the start fails with its own code.
  dialog.Env().CreateFolder(folder);
  // Frame files of processes that ended in a job (killed, crashed) would
  // stay for ever: no later call would know them as its own.
  (void)RemoveOrphanFrameFiles(dialog.Env(), folder);
  dialog.TempFilePath = folder + platform::kPathSeparator +
                        FrameFileName(dialog.Env().CurrentProcessId(), dialog.Env().TickCount());
  dialog.FrameCount = 0;
}

// Why a row gets no worker: its address, relay host or port is unusable.
// Empty for a usable row, and for a LAN scale without any address (its
// reason names the files and sections looked in).
std::string UnusableReason(const TransferDialog& dialog, const ScaleEntry& scale,
                           const std::string& host) {
  const std::string scale_no = std::to_string(scale.ScaleNo);
  if (host.empty() && !dialog.LANMode) {
    if (dialog.RelayHost.empty()) {
      return "the relay host name ([Scale] RelayHost in ScaleAddress.ini) is empty";
    }
    return "the relay host name " + Quoted(dialog.RelayHost) +
           " ([Scale] RelayHost) is unusable: it has " + std::to_string(dialog.RelayHost.size()) +
           " characters, and a job carries at most " + std::to_string(kMaxRelayHostLength);
  }
  if (host.empty()) {
    std::string read = scale.IpText;
    if (read.empty() && dialog.Addresses() != nullptr) {
      read = dialog.Addresses()->ReadScaleIp(scale.ScaleNo);
    }
    if (read.empty()) return {};
    const std::string address = "the address " + Quoted(read) + " of scale " + scale_no;
    if (read.size() >= static_cast<size_t>(kIpTextSize)) {
      return address + " is unusable: it has " + std::to_string(read.size()) +
             " characters, and an IPv4 address at most " + std::to_string(kIpTextSize - 1);
    }
    return address + " is unusable: " + WhyNotIpv4(read);
  }
  if (scale.Port <= 0 || scale.Port >= 65535) {
    return "port " + std::to_string(scale.Port) + " of scale " + scale_no +
           " is unusable: a scale's port is 1 to 65534";
  }
  return {};
}

// Starts one worker per row with a usable address and port, each with its
// own worker job.
void StartRows(TransferDialog& dialog, ReportKind kind,
               const std::function<void(ScaleJobFields&)>& add_job_fields, bool process_events) {
  const WorkerStart start = WorkerStartOf(dialog.Env(), kind, dialog.Job());
  dialog.SetStopSignal(dialog.Env().CreateStopSignal());
  for (int row = 1; row <= dialog.ScaleCount; ++row) {
    ScaleEntry& scale = dialog.ScaleEntries[row];
    std::string host;
    if (dialog.LANMode) {
      host = NormalizeIp(scale.IpText);
    } else {
      scale.Port = kRelayPort;
      if (dialog.RelayHost.size() <= kMaxRelayHostLength) host = dialog.RelayHost;
    }
    const std::string why_not = UnusableReason(dialog, scale, host);
    // The port lookup admits 65535 and 65536; neither is a port to connect to.
    if (!host.empty() && scale.Port > 0 && scale.Port < 65535) {
      dialog.SetRowStatus(row, Connecting, texts::kRowStarted);
      ScaleJobFields fields;
      fields.Row = row;
      fields.Host = host;
      fields.Port = scale.Port;
      fields.FrameCount = dialog.FrameCount;
      fields.LANMode = dialog.LANMode ? 1 : 0;
      fields.ScaleId = dialog.ScaleId;
      fields.Password = dialog.ScalePassword;
      fields.FilePath = dialog.Env().Utf16ToAnsi(dialog.TempFilePath);
      if (add_job_fields) add_job_fields(fields);
      if (PathsFitWorkerJob(fields)) {
        const WorkerJob job(fields, dialog.StopSignal());
        if (!dialog.Env().StartDetachedThread([start, job] { RunWorkerThread(job, start); })) {
          // No thread, no worker: the row must not wait for one forever.
          dialog.SetRowStatus(row, TransferFailed, FailedText(kind));
        }
        dialog.Env().SleepMs(kWorkerStartPauseMs);
      } else {
        // Its worker would open or create a file under the cut name.
        dialog.SetRowStatus(row, FileOpenError, texts::kFileOpenError);
      }
    } else {
      dialog.SetRowStatus(row, TransferFailed,
                          host.empty() ? texts::kRowBadAddress : texts::kRowBadPort);
      dialog.SetRowStartReason(row, why_not);
    }
    if (process_events) dialog.ProcessPendingEvents();
  }
}

// The frame file of a send; its frame count, or a start code (refused with
// its reason).
int32_t MakeSendFrames(TransferDialog& dialog, int32_t data_type, const std::u16string& data_file,
                       int32_t data_format, int32_t delete_flag) {
  const std::string file = Quoted(platform::Utf16ToUtf8(data_file));
  const bool converts = data_format == 0 || data_type == kDateTimeTable || data_type == kBlockTable;
  if (!converts) {
    // A prebuilt frame file is sent as it stands: whole 1500-byte blocks.
    const int64_t size = dialog.Env().FileSizeOf(data_file);
    // A copy cut short (a full disk) would send a frame file the host never
    // made.
    dialog.Env().SetLastFileError(0);
    if (!dialog.Env().CopyFileOver(data_file, dialog.TempFilePath)) {
      const int error = dialog.Env().LastFileError();
      return Refuse(dialog, kNothingConverted,
                    "the prebuilt frame file " + file +
                        " could not be copied: " + FrameFileReason(dialog, error));
    }
    dialog.Env().SleepMs(kPrebuiltCopyPauseMs);
    const int32_t frames = size < 0 ? 0 : static_cast<int32_t>(size / kPrebuiltBlockSize);
    if (frames <= 0) {
      return Refuse(dialog, kNothingConverted,
                    "the prebuilt frame file " + file + " holds no whole 1500-byte block");
    }
    return frames;
  }
  const records::Converter convert = records::FindConverter(data_type);
  if (convert == nullptr) {
    return Refuse(dialog, kNoConverterOrRange,
                  "there is no converter for table " + std::to_string(data_type) +
                      " (a prebuilt frame file is sent with DataFormat 1)");
  }
  records::ConverterInput input;
  input.HostDataPath = data_file;
  input.FramePath = dialog.TempFilePath;
  input.DataType = data_type;
  input.DeleteFlag = delete_flag;
  input.PriceDecimals = dialog.PriceDecimals;
  input.SellByDateMode = dialog.SellByDateMode;
  input.PluName2Off = dialog.PluName2Off;
  input.EscapeReplace = dialog.EscapeReplace;
  dialog.Env().SetLastFileError(0);
  const int32_t frames = convert(dialog.Env(), input);
  const int error = dialog.Env().LastFileError();
  if (frames == records::kHostFileNotOpened) {
    return Refuse(dialog, kNothingConverted,
                  "the data file " + file + " could not be opened" +
                      (error != 0 ? ": " + dialog.Env().FileErrorText(error) : std::string()));
  }
  if (frames < 0) return Refuse(dialog, kNothingConverted, FrameFileReason(dialog, error));
  if (frames == 0) {
    return Refuse(dialog, kNothingConverted,
                  "nothing of the data file " + file + " became a record of table " +
                      std::to_string(data_type));
  }
  return frames;
}

}  // namespace

WorkerStart WorkerStartOf(platform::Env& env, ReportKind kind, JobId job) {
  WorkerStart start;
  start.Env = &env;
  start.Job = job;
  start.Kind = kind;
  start.Report = &ReportWorkerState;
  start.Detail = &ReportWorkerDetail;
  switch (kind) {
    case ReportKind::Send:
    case ReportKind::SendOrDelete:
      start.Run = &RunSendWorker;
      break;
    case ReportKind::Receive:
      start.Run = &RunReceiveWorker;
      break;
    case ReportKind::Delete:
      start.Run = &RunDeleteWorker;
      break;
  }
  return start;
}

int32_t StartSend(TransferDialog& dialog, const std::string& scale_no_list, int32_t data_type,
                  const std::string& data_file_name, int32_t data_format, int32_t delete_flag) {
  LoadScaleSettings(dialog);
  if (dialog.Addresses() != nullptr) {
    settings::TransLogEntry log;
    log.LANMode = dialog.LANMode;
    log.ScaleNoList = scale_no_list;
    log.DataType = data_type;
    log.DataFileName = data_file_name;
    log.DataFormat = data_format;
    // A log that cannot be written does not stop the job, but the call can
    // no longer succeed: its record is not what the host will read.
    if (!dialog.Addresses()->WriteTransLog(log)) dialog.NoteResultsUnrecorded();
  }
  if (int32_t refused = SettleRows(dialog, &scale_no_list, 0, false); refused != 0) return refused;
  if (data_format != 0 && data_format != 1) {
    return Refuse(dialog, kBadDataFormat,
                  "DataFormat " + std::to_string(data_format) +
                      " is neither 0 (a host data file) nor 1 (a prebuilt frame file)");
  }
  PrepareTempFile(dialog);
  const std::u16string data_file = dialog.Env().AnsiToUtf16(data_file_name);
  if (data_type != kDateTimeTable && !dialog.Env().FileExists(data_file)) {
    return Refuse(dialog, kNoDataFileOrTable,
                  "the data file " + Quoted(data_file_name) + " does not exist");
  }

  const int32_t frames = MakeSendFrames(dialog, data_type, data_file, data_format, delete_flag);
  if (frames < 0) return frames;
  dialog.FrameCount = frames;

  if (delete_flag == 0) {
    StartRows(dialog, ReportKind::Send, nullptr, true);
  } else {
    StartRows(dialog, ReportKind::SendOrDelete, nullptr, true);
  }
  return 0;
}

int32_t StartReceive(TransferDialog& dialog, int32_t scale_no, int32_t data_type, int32_t from_no,
                     int32_t to_no, const std::string& dest_file_name) {
  LoadScaleSettings(dialog);
  if (int32_t refused = SettleRows(dialog, nullptr, scale_no, true); refused != 0) return refused;
  PrepareTempFile(dialog);
  if (!records::IsReceivable(data_type)) {
    return Refuse(dialog, kNoDataFileOrTable,
                  "table " + std::to_string(data_type) + " is not one a receive takes");
  }
  const bool plu_name2_off = dialog.PluName2Off;
  StartRows(
      dialog, ReportKind::Receive,
      [&](ScaleJobFields& fields) {
        fields.DestFileName = dest_file_name;
        fields.FromNo = from_no;
        fields.ToNo = to_no;
        fields.DataType = data_type;
        fields.PluName2Off = plu_name2_off ? 1 : 0;
      },
      false);
  return 0;
}

int32_t StartDelete(TransferDialog& dialog, const std::string& scale_no_list, int32_t data_type,
                    int32_t from_no, int32_t to_no) {
  LoadScaleSettings(dialog);
  if (int32_t refused = SettleRows(dialog, &scale_no_list, 0, false); refused != 0) return refused;
  PrepareTempFile(dialog);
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
  dialog.Env().SetLastFileError(0);
  const int32_t frames =
      records::WriteDeleteRequestList(dialog.Env(), dialog.TempFilePath, data_type, from_no, to_no);
  const int error = dialog.Env().LastFileError();
  if (frames < 0) return Refuse(dialog, kNothingConverted, FrameFileReason(dialog, error));
  if (frames == 0) {
    return Refuse(dialog, kNothingConverted, "the range " + range + " names no record number");
  }
  dialog.FrameCount = frames;
  StartRows(dialog, ReportKind::Delete, nullptr, true);
  return 0;
}

}  // namespace veltrax
