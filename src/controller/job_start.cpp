// The job start of the four transfer calls: the [Scale] settings and the job
// log, the rows, the frame file in tmp, and one worker per usable row.
#include "controller/job_start.h"

#include <functional>

#include "controller/interface_texts.h"
#include "controller/normalize_ip.h"
#include "controller/report_worker_state.h"
#include "job/scale_job_slot.h"
#include "job/worker_state.h"
#include "job/worker_thread.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/sleep.h"
#include "platform/thread.h"
#include "platform/ticks.h"
#include "records/delete_request_list.h"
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
// The relay host travels in the slot's 20-byte Host field with its terminator.
constexpr size_t kMaxRelayHostLength = slot_layout::kHostSize - 1;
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

// The rows of the job: the LAN list, or the relay row. kNoUsableScale when
// there is none (for a receive: when there is not exactly one).
int32_t SettleRows(TransferDialog& dialog, const std::string* list, int32_t single,
                   bool exactly_one) {
  for (ScaleEntry& entry : dialog.ScaleEntries) entry.Clear();
  if (dialog.LANMode) {
    const int32_t rows = dialog.LoadScaleList(list, single);
    if (exactly_one ? rows != 1 : rows < 1) return kNoUsableScale;
    // No WAN credentials reach a LAN worker.
    dialog.ScaleId = 0;
    dialog.ScalePassword.clear();
    return 0;
  }
  if (dialog.ScaleId == 0 || dialog.ScalePassword.empty()) return kNoUsableScale;
  dialog.SetUpWanRow();
  return 0;
}

void PrepareTempFile(TransferDialog& dialog) {
  const std::u16string folder = dialog.ApplicationPath + u"tmp";
  // A folder that cannot be made is not reported here: the frame file then
  // fails to open and the start fails with its own code.
  platform::CreateFolder(folder);
  const std::string tick = std::to_string(platform::TickCount());
  dialog.TempFilePath = folder + platform::kPathSeparator + platform::AnsiToUtf16(tick) + u".dat";
  dialog.FrameCount = 0;
}

// Starts one worker per row with a usable address and port, each with its
// own copy of the row's slot.
void StartRows(TransferDialog& dialog, ReportKind kind,
               const std::function<void(ScaleJobFields&)>& add_job_fields, bool process_events) {
  const WorkerStart start = WorkerStartOf(kind, dialog.Job());
  auto& slots = dialog.JobSlots();
  for (int row = 1; row <= dialog.ScaleCount; ++row) {
    ScaleEntry& scale = dialog.ScaleEntries[row];
    std::string host;
    if (dialog.LANMode) {
      host = NormalizeIp(scale.IpText);
    } else {
      scale.Port = kRelayPort;
      if (dialog.RelayHost.size() <= kMaxRelayHostLength) host = dialog.RelayHost;
    }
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
      fields.FilePath = platform::Utf16ToAnsi(dialog.TempFilePath);
      if (add_job_fields) add_job_fields(fields);
      if (PathsFitSlot(fields)) {
        slots[row].Fill(fields);
        const ScaleJobSlot slot = slots[row];
        if (!platform::StartDetachedThread([start, slot] { RunWorkerThread(slot, start); })) {
          // No thread, no worker: the row must not wait for one forever.
          dialog.SetRowStatus(row, TransferFailed, FailedText(kind));
        }
        platform::SleepMs(kWorkerStartPauseMs);
      } else {
        // Its worker would open or create a file under the cut name.
        dialog.SetRowStatus(row, FileOpenError, texts::kFileOpenError);
      }
    } else {
      dialog.SetRowStatus(row, TransferFailed,
                          host.empty() ? texts::kRowBadAddress : texts::kRowBadPort);
    }
    if (process_events) dialog.ProcessPendingEvents();
  }
}

// The frame file of a send; its frame count, or a start code.
int32_t MakeSendFrames(TransferDialog& dialog, int32_t data_type, const std::u16string& data_file,
                       int32_t data_format, int32_t delete_flag) {
  const bool converts = data_format == 0 || data_type == kDateTimeTable || data_type == kBlockTable;
  if (!converts) {
    // A prebuilt frame file is sent as it stands: whole 1500-byte blocks.
    const int64_t size = platform::FileSizeOf(data_file);
    platform::CopyFileOver(data_file, dialog.TempFilePath);
    platform::SleepMs(kPrebuiltCopyPauseMs);
    return size < 0 ? 0 : static_cast<int32_t>(size / kPrebuiltBlockSize);
  }
  const records::Converter convert = records::FindConverter(data_type);
  if (convert == nullptr) return kNoConverterOrRange;
  records::ConverterInput input;
  input.HostDataPath = data_file;
  input.FramePath = dialog.TempFilePath;
  input.DataType = data_type;
  input.DeleteFlag = delete_flag;
  input.PriceDecimals = dialog.PriceDecimals;
  input.SellByDateMode = dialog.SellByDateMode;
  input.PluName2Off = dialog.PluName2Off;
  input.EscapeReplace = dialog.EscapeReplace;
  return convert(input);
}

}  // namespace

WorkerStart WorkerStartOf(ReportKind kind, JobId job) {
  WorkerStart start;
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
  for (ScaleJobSlot& slot : dialog.JobSlots()) slot.Clear();
  LoadScaleSettings(dialog);
  if (dialog.Addresses() != nullptr) {
    settings::TransLogEntry log;
    log.LANMode = dialog.LANMode;
    log.ScaleNoList = scale_no_list;
    log.DataType = data_type;
    log.DataFileName = data_file_name;
    log.DataFormat = data_format;
    // A log that cannot be written does not stop the job.
    dialog.Addresses()->WriteTransLog(log);
  }
  if (int32_t refused = SettleRows(dialog, &scale_no_list, 0, false); refused != 0) return refused;
  if (data_format != 0 && data_format != 1) return kBadDataFormat;
  PrepareTempFile(dialog);
  const std::u16string data_file = platform::AnsiToUtf16(data_file_name);
  if (data_type != kDateTimeTable && !platform::FileExists(data_file)) return kNoDataFileOrTable;

  const int32_t frames = MakeSendFrames(dialog, data_type, data_file, data_format, delete_flag);
  if (frames == kNoConverterOrRange) return kNoConverterOrRange;
  if (frames <= 0) return kNothingConverted;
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
  for (ScaleJobSlot& slot : dialog.JobSlots()) slot.Clear();
  LoadScaleSettings(dialog);
  if (int32_t refused = SettleRows(dialog, nullptr, scale_no, true); refused != 0) return refused;
  PrepareTempFile(dialog);
  if (!records::IsReceivable(data_type)) return kNoDataFileOrTable;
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
  for (ScaleJobSlot& slot : dialog.JobSlots()) slot.Clear();
  LoadScaleSettings(dialog);
  if (int32_t refused = SettleRows(dialog, &scale_no_list, 0, false); refused != 0) return refused;
  PrepareTempFile(dialog);
  const records::DeleteAdmission admission = records::DeleteAdmissionOf(data_type);
  if (admission == records::DeleteAdmission::No) return kNoDataFileOrTable;
  if (admission == records::DeleteAdmission::AllOnly && (from_no != 0 || to_no != 0)) {
    return kNoConverterOrRange;
  }
  // Refused before the list is written: it would take a block per number.
  if (records::DeleteOrderCount(from_no, to_no) > records::kMaxDeleteOrders) {
    return kNoConverterOrRange;
  }
  const int32_t frames =
      records::WriteDeleteRequestList(dialog.TempFilePath, data_type, from_no, to_no);
  if (frames <= 0) return kNothingConverted;
  dialog.FrameCount = frames;
  StartRows(dialog, ReportKind::Delete, nullptr, true);
  return 0;
}

}  // namespace veltrax
