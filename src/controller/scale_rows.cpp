// The job's rows (job.h): from the caller's scale list or single scale
// number (or the forced fixed list) in LAN mode, the one relay row in WAN
// mode; and why each row ended as it did.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controller/job.h"
#include "controller/scale_list_tokens.h"
#include "handoff/worker_state.h"
#include "platform/utf.h"
#include "settings/scale_limits.h"

namespace veltrax {
namespace {

constexpr int kMaxIpTextLength = kIpTextSize - 1;
// Row state of a scale the address files give no usable address for; the
// job start turns it into an unusable-address failure.
constexpr int32_t kRowStateNoAddress = 3;

}  // namespace

bool Job::AddScaleRow(int row, int n) {
  ScaleEntry& entry = rows[static_cast<size_t>(row)];
  entry.address_read = addresses != nullptr ? addresses->ReadScaleIp(n) : std::string();
  const std::string& ip = entry.address_read;
  const int32_t port = addresses != nullptr ? addresses->ReadScalePort(n) : kPortWhenNone;
  // A value too long for ip_text is no address at all rather than a cut one,
  // which could name another host.
  const bool usable = !ip.empty() && ip.size() <= static_cast<size_t>(kMaxIpTextLength);
  entry.scale_no = n;
  std::memset(entry.ip_text, 0, sizeof entry.ip_text);
  if (usable) std::memcpy(entry.ip_text, ip.data(), ip.size());
  entry.port = port;
  entry.row_state.store(usable ? StateNumber(WorkerState::Connecting) : kRowStateNoAddress,
                        std::memory_order_relaxed);
  return usable;
}

int32_t Job::LoadScaleList(const std::string* list, int32_t single) {
  scale_count = 0;
  for (ScaleEntry& entry : rows) entry.Clear();

  settings::FixScaleList fixed;
  if (addresses != nullptr) fixed = addresses->ReadFixScaleList();
  if (fixed.force && fixed.scale_no_list.empty()) fixed.force = false;
  // Both keys exist after every LAN job start; a failed write does not stop
  // the job.
  if (addresses != nullptr) (void)addresses->WriteFixScaleList(fixed);

  const std::string* used_list = fixed.force ? &fixed.scale_no_list : list;
  std::vector<int> numbers;
  if (used_list != nullptr) {
    numbers = ParseScaleNoList(*used_list);
  } else if (settings::IsScaleNumber(single)) {
    numbers.push_back(single);
  }

  for (int n : numbers) {
    if (scale_count >= kMaxScaleRows) break;
    const int row = scale_count + 1;
    const bool usable = AddScaleRow(row, n);
    scale_count = row;
    // A receive from one scale without an address has no row at all.
    if (used_list == nullptr && !usable) {
      rows[static_cast<size_t>(row)].Clear();
      scale_count = 0;
    }
  }
  return scale_count;
}

void Job::SetUpWanRow() {
  // The relay's row is a WAN job's, and is drawn as one.
  settings.lan_mode = false;
  scale_count = 0;
  for (ScaleEntry& entry : rows) entry.Clear();
  rows[1].scale_no = 1;
  rows[1].port = kRelayPort;
  rows[1].row_state.store(StateNumber(WorkerState::Connecting), std::memory_order_relaxed);
  scale_count = 1;
}

void Job::SetRowDetail(int row, const std::string& text) {
  if (row < 1 || row > kMaxScaleRows) return;
  std::lock_guard<std::mutex> lock(detail_lock_);
  row_details_[static_cast<size_t>(row)] = text;
}

void Job::SetRowStartReason(int row, std::string reason) {
  if (row < 1 || row > kMaxScaleRows) return;
  row_start_reasons_[static_cast<size_t>(row)] = std::move(reason);
}

std::string Job::RowReason(int row) const {
  if (row < 1 || row > scale_count) return {};
  // A row the start gave no worker has no facts but the start's.
  if (!row_start_reasons_[static_cast<size_t>(row)].empty()) {
    return row_start_reasons_[static_cast<size_t>(row)];
  }
  const int32_t state = rows[static_cast<size_t>(row)].row_state.load(std::memory_order_relaxed);
  std::string detail;
  {
    std::lock_guard<std::mutex> lock(detail_lock_);
    detail = row_details_[static_cast<size_t>(row)];
  }
  // The worker names the file and the system's error itself.
  if (state == StateNumber(WorkerState::FileOpenError) && !detail.empty()) return detail;
  std::string reason = ControllerReason(row);
  // A worker's facts follow what the controller knows of a failed row.
  if (!detail.empty() && !reason.empty() && state != StateNumber(WorkerState::UserStopped))
    reason += ": " + detail;
  return reason;
}

std::string Job::NoAddressReason(int32_t scale_no) const {
  const std::string n = std::to_string(scale_no);
  std::string sections = "[" + n + "]";
  if (n.size() < 3) {
    sections += (n.size() < 2 ? ", [0" + n + "]" : std::string()) + " or [" +
                std::string(3 - n.size(), '0') + n + "]";
  }
  // A value too long to be an address is passed over by the lookup, and
  // an empty section after it leaves nothing: name the value instead.
  if (addresses != nullptr) {
    for (const settings::WrittenIp& ip : addresses->WrittenScaleIps(scale_no)) {
      if (ip.value.size() < static_cast<size_t>(kIpTextSize)) continue;
      return "the address \"" + ip.value + "\" of scale " + n + " ([" + ip.section + "] in " +
             (ip.in_second_book ? "ScaleAddress_new.ini" : "ScaleAddress.ini") +
             ") is unusable: it has " + std::to_string(ip.value.size()) +
             " characters, and an IPv4 address at most " + std::to_string(kIpTextSize - 1);
    }
  }
  const bool second = addresses != nullptr && addresses->HasSecondBook();
  return std::string(second ? "ScaleAddress.ini and ScaleAddress_new.ini" : "ScaleAddress.ini") +
         " in " + platform::Utf16ToUtf8(settings.application_path) + " has no IP for scale " + n +
         " under " + sections;
}

std::string Job::ControllerReason(int row) const {
  const ScaleEntry& entry = rows[static_cast<size_t>(row)];
  const int32_t state = entry.row_state.load(std::memory_order_relaxed);
  if (entry.ip_text[0] == '\0' && settings.lan_mode) return NoAddressReason(entry.scale_no);
  // The row's peer: the scale, or in WAN mode the relay and the scale's ID
  // (never its password).
  const std::string peer = (settings.lan_mode ? std::string(entry.ip_text) : settings.relay_host) +
                           ":" + std::to_string(entry.port);
  const std::string who = settings.lan_mode ? "the scale at " + peer : "the relay at " + peer;
  const std::string id = "scale ID " + std::to_string(settings.scale_id);
  switch (static_cast<WorkerState>(state)) {
    case WorkerState::Connecting:
      return "Stop was pressed while connecting to " + peer;
    case WorkerState::Transferring:
      return "Stop was pressed while " + who + " was still working";
    case WorkerState::FileOpenError:
      return "a file of the job could not be opened (the frame file in tmp/, or the receive's "
             "destination, or a path too long for the job)";
    case WorkerState::ConnectError:
      return "no connection could be made to " + peer;
    case WorkerState::TransferFailed:
      return who + " refused or broke off the transfer";
    case WorkerState::HostLookupFailed:
      return "the relay host name " + settings.relay_host + " could not be looked up";
    case WorkerState::NotRegistered:
      return "the relay at " + peer + " does not know " + id;
    case WorkerState::WrongPassword:
      return "the relay at " + peer + " refused the password of " + id;
    case WorkerState::Timeout:
      return who + " did not answer in time";
    case WorkerState::CommError:
      return "the connection to " + peer + " failed while data was exchanged";
    case WorkerState::UserStopped:
      return "stopped by the operator";
    default:
      return {};
  }
}

}  // namespace veltrax
