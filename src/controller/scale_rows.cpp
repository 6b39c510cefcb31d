// The job's rows: from the caller's scale list or single scale number (or the
// forced fixed list) in LAN mode, the one relay row in WAN mode.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controller/interface_texts.h"
#include "controller/scale_list_tokens.h"
#include "controller/transfer_dialog.h"
#include "job/worker_state.h"
#include "platform/utf.h"

namespace veltrax {
namespace {

constexpr int kMaxIpTextLength = kIpTextSize - 1;
// Row state of a scale the address files give no usable address for; the
// job start turns it into an unusable-address failure.
constexpr int32_t kRowStateNoAddress = 3;

}  // namespace

bool TransferDialog::AddScaleRow(int row, int n, std::string& ip) {
  ScaleEntry& entry = ScaleEntries[row];
  ip = addresses_ != nullptr ? addresses_->ReadScaleIp(n) : std::string();
  const int32_t port = addresses_ != nullptr ? addresses_->ReadScalePort(n) : kPortWhenNone;
  // A value too long for IpText is no address at all rather than a cut one,
  // which could name another host.
  const bool usable = !ip.empty() && ip.size() <= static_cast<size_t>(kMaxIpTextLength);
  entry.ScaleNo = n;
  std::memset(entry.IpText, 0, sizeof entry.IpText);
  if (usable) std::memcpy(entry.IpText, ip.data(), ip.size());
  entry.Port = port;
  entry.RowState.store(usable ? Connecting : kRowStateNoAddress, std::memory_order_relaxed);
  return usable;
}

int32_t TransferDialog::LoadScaleList(const std::string* list, int32_t single) {
  ScaleCount = 0;
  for (ScaleEntry& entry : ScaleEntries) entry.Clear();
  view_->StopTimer(platform::TimerId::Poll);

  settings::FixScaleList fixed;
  if (addresses_ != nullptr) fixed = addresses_->ReadFixScaleList();
  if (fixed.Force && fixed.ScaleNoList.empty()) fixed.Force = false;
  // Both keys exist after every LAN job start; a failed write does not stop
  // the job.
  if (addresses_ != nullptr) (void)addresses_->WriteFixScaleList(fixed);

  const std::string* used_list = fixed.Force ? &fixed.ScaleNoList : list;
  std::vector<int> numbers;
  if (used_list != nullptr) {
    numbers = ParseScaleNoList(*used_list);
  } else if (single >= 1 && single <= 255) {
    numbers.push_back(single);
  }

  std::vector<std::string> address_texts;
  for (int n : numbers) {
    if (ScaleCount >= kMaxScaleRows) break;
    const int row = ScaleCount + 1;
    // The grid shows the address as read, also one too long to be used.
    address_texts.emplace_back();
    const bool usable = AddScaleRow(row, n, address_texts.back());
    ScaleCount = row;
    // A receive from one scale without an address has no row at all.
    if (used_list == nullptr && !usable) {
      ScaleEntries[row].Clear();
      ScaleCount = 0;
    }
  }

  view_->SetRowCount(ScaleCount + 1);
  for (int row = 1; row <= ScaleCount; ++row) {
    const ScaleEntry& entry = ScaleEntries[row];
    view_->SetCell(kColumnScaleNo, row, platform::DecimalUtf16(entry.ScaleNo));
    view_->SetCell(kColumnAddress, row, env_.AnsiToUtf16(address_texts[row - 1]));
    view_->SetCell(kColumnPort, row, platform::DecimalUtf16(entry.Port));
    const bool usable = entry.RowState.load(std::memory_order_relaxed) == Connecting;
    view_->SetCell(kColumnStatus, row, Translate(usable ? texts::kRowWaiting : texts::kRowIgnored));
  }
  view_->StartTimer(platform::TimerId::Poll, kPollIntervalMs);
  return ScaleCount;
}

void TransferDialog::SetUpWanRow() {
  ScaleCount = 0;
  for (ScaleEntry& entry : ScaleEntries) entry.Clear();
  ScaleEntries[1].ScaleNo = 1;
  ScaleEntries[1].Port = kRelayPort;
  ScaleEntries[1].RowState.store(Connecting, std::memory_order_relaxed);
  ScaleCount = 1;
  view_->SetRowCount(2);
  view_->SetCell(kColumnScaleNo, 1, u"***");
  view_->SetCell(kColumnAddress, 1, Translate(texts::kRowRemote));
  view_->SetCell(kColumnPort, 1, platform::DecimalUtf16(kRelayPort));
  view_->SetCell(kColumnStatus, 1, Translate(texts::kRowWaiting));
}

void TransferDialog::SetRowStatus(int row, int32_t state, const std::u16string& source_text) {
  if (row < 1 || row > ScaleCount) return;
  ScaleEntries[row].RowState.store(state, std::memory_order_relaxed);
  view_->SetCell(kColumnStatus, row, Translate(source_text));
}

void TransferDialog::SetRowDetail(int row, const std::string& text) {
  if (row < 1 || row > kMaxScaleRows) return;
  std::lock_guard<std::mutex> lock(detail_lock_);
  row_details_[static_cast<size_t>(row)] = text;
}

void TransferDialog::SetRowStartReason(int row, std::string reason) {
  if (row < 1 || row > kMaxScaleRows) return;
  row_start_reasons_[static_cast<size_t>(row)] = std::move(reason);
}

std::string TransferDialog::RowReason(int row) const {
  if (row < 1 || row > ScaleCount) return {};
  // A row the start gave no worker has no facts but the start's.
  if (!row_start_reasons_[static_cast<size_t>(row)].empty()) {
    return row_start_reasons_[static_cast<size_t>(row)];
  }
  const int32_t state = ScaleEntries[row].RowState.load(std::memory_order_relaxed);
  std::string detail;
  {
    std::lock_guard<std::mutex> lock(detail_lock_);
    detail = row_details_[static_cast<size_t>(row)];
  }
  // The worker names the file and the system's error itself.
  if (state == FileOpenError && !detail.empty()) return detail;
  std::string reason = ControllerReason(row);
  // A worker's facts follow what the controller knows of a failed row.
  if (!detail.empty() && !reason.empty() && state != UserStopped) reason += ": " + detail;
  return reason;
}

std::string TransferDialog::NoAddressReason(int32_t scale_no) const {
  const std::string n = std::to_string(scale_no);
  std::string sections = "[" + n + "]";
  if (n.size() < 3) {
    sections += (n.size() < 2 ? ", [0" + n + "]" : std::string()) + " or [" +
                std::string(3 - n.size(), '0') + n + "]";
  }
  // A value too long to be an address is passed over by the lookup, and
  // an empty section after it leaves nothing: name the value instead.
  if (addresses_ != nullptr) {
    for (const settings::WrittenIp& ip : addresses_->WrittenScaleIps(scale_no)) {
      if (ip.Value.size() < static_cast<size_t>(kIpTextSize)) continue;
      return "the address \"" + ip.Value + "\" of scale " + n + " ([" + ip.Section + "] in " +
             (ip.InSecondBook ? "ScaleAddress_new.ini" : "ScaleAddress.ini") +
             ") is unusable: it has " + std::to_string(ip.Value.size()) +
             " characters, and an IPv4 address at most " + std::to_string(kIpTextSize - 1);
    }
  }
  const bool second = addresses_ != nullptr && addresses_->HasSecondBook();
  return std::string(second ? "ScaleAddress.ini and ScaleAddress_new.ini" : "ScaleAddress.ini") +
         " in " + platform::Utf16ToUtf8(ApplicationPath) + " has no IP for scale " + n + " under " +
         sections;
}

std::string TransferDialog::ControllerReason(int row) const {
  const ScaleEntry& entry = ScaleEntries[row];
  const int32_t state = entry.RowState.load(std::memory_order_relaxed);
  if (entry.IpText[0] == '\0' && LANMode) return NoAddressReason(entry.ScaleNo);
  // The row's peer: the scale, or in WAN mode the relay and the scale's ID
  // (never its password).
  const std::string peer =
      (LANMode ? std::string(entry.IpText) : RelayHost) + ":" + std::to_string(entry.Port);
  const std::string who = LANMode ? "the scale at " + peer : "the relay at " + peer;
  const std::string id = "scale ID " + std::to_string(ScaleId);
  switch (state) {
    case Connecting:
      return "Stop was pressed while connecting to " + peer;
    case Transferring:
      return "Stop was pressed while " + who + " was still working";
    case FileOpenError:
      return "a file of the job could not be opened (the frame file in tmp/, or the receive's "
             "destination, or a path too long for the job)";
    case ConnectError:
      return "no connection could be made to " + peer;
    case TransferFailed:
      return who + " refused or broke off the transfer";
    case HostLookupFailed:
      return "the relay host name " + RelayHost + " could not be looked up";
    case NotRegistered:
      return "the relay at " + peer + " does not know " + id;
    case WrongPassword:
      return "the relay at " + peer + " refused the password of " + id;
    case Timeout:
      return who + " did not answer in time";
    case CommError:
      return "the connection to " + peer + " failed while data was exchanged";
    case UserStopped:
      return "stopped by the operator";
    default:
      return {};
  }
}

}  // namespace veltrax
