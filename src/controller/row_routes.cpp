// The two ways a job's rows reach their scales: the rows, each row's route,
// and why a row gets none.
#include "controller/row_routes.h"

#include "controller/interface_texts.h"
#include "controller/normalize_ip.h"
#include "platform/utf.h"
#include "settings/address_book.h"
#include "settings/scale_limits.h"

namespace veltrax {
namespace {

// The relay host reaches the route within its 20-byte bound with its
// terminator.
constexpr size_t kMaxRelayHostLength = kMaxHostBytes - 1;
static_assert(kMaxRelayHostLength == settings::kMaxRelayHostLength);

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

RowRoute Unusable(const char16_t* status, std::string reason) {
  return RowRoute{nullptr, status, std::move(reason)};
}

// Why a direct job has not the rows it needs.
std::string NoRowsReason(const Job& job, const std::string* list, int32_t single, int32_t rows) {
  const settings::FixScaleList fixed =
      job.addresses != nullptr ? job.addresses->ReadFixScaleList() : settings::FixScaleList{};
  if (fixed.force && !fixed.scale_no_list.empty()) {
    const std::string named =
        "the fixed list ([FixScaleList] ScaleNoList=" + Quoted(fixed.scale_no_list) +
        " with ForceSendToFixScaleList=1)";
    if (rows < 1) return named + " names no scale 1..255";
    return named + " names " + std::to_string(rows) + " scales; a receive takes exactly one";
  }
  if (list != nullptr) return "the scale list " + Quoted(*list) + " names no scale 1..255";
  if (!settings::IsScaleNumber(single)) return "scale " + std::to_string(single) + " is not 1..255";
  return job.NoAddressReason(single);
}

// Why a scale's address is unusable; empty when it has none at all.
std::string AddressReason(const Job& job, const ScaleEntry& scale) {
  std::string read = scale.ip_text;
  if (read.empty() && job.addresses != nullptr) read = job.addresses->ReadScaleIp(scale.scale_no);
  if (read.empty()) return {};
  const std::string address =
      "the address " + Quoted(read) + " of scale " + std::to_string(scale.scale_no);
  if (read.size() >= static_cast<size_t>(kIpTextSize)) {
    return address + " is unusable: it has " + std::to_string(read.size()) +
           " characters, and an IPv4 address at most " + std::to_string(kIpTextSize - 1);
  }
  return address + " is unusable: " + WhyNotIpv4(read);
}

std::string PortReason(const ScaleEntry& scale) {
  return "port " + std::to_string(scale.port) + " of scale " + std::to_string(scale.scale_no) +
         " is unusable: a scale's port is " + std::to_string(settings::kLowestPort) + " to " +
         std::to_string(settings::kHighestPort);
}

// Every scale of the list at its own address and port.
class DirectRows final : public RowRoutes {
 public:
  std::optional<std::string> SettleRows(Job& job, TransferDialog& dialog, const std::string* list,
                                        int32_t single, bool exactly_one) const override {
    const int32_t rows = job.LoadScaleList(list, single);
    dialog.ShowRows();
    if (exactly_one ? rows != 1 : rows < 1) return NoRowsReason(job, list, single, rows);
    // No relay login reaches a direct worker.
    job.settings.scale_id = 0;
    job.settings.scale_password.clear();
    return std::nullopt;
  }

  RowRoute RouteOf(const Job& job, const ScaleEntry& scale) const override {
    const std::string address = NormalizeIp(scale.ip_text);
    if (address.empty()) return Unusable(texts::kRowBadAddress, AddressReason(job, scale));
    if (!settings::IsUsablePort(scale.port)) return Unusable(texts::kRowBadPort, PortReason(scale));
    return RowRoute{std::make_shared<const DirectRoute>(address, scale.port), nullptr, {}};
  }
};

// The relay's one row, the scale named by its login.
class RelayRow final : public RowRoutes {
 public:
  std::optional<std::string> SettleRows(Job& job, TransferDialog& dialog, const std::string*,
                                        int32_t, bool) const override {
    const std::string wan =
        "WAN mode: ScaleAddress.ini in " + platform::Utf16ToUtf8(job.settings.application_path);
    if (job.settings.scale_id == 0) return wan + " has no usable ScaleID under [Scale]";
    if (job.settings.scale_password.empty()) return wan + " has no Pwd under [Scale]";
    job.SetUpWanRow();
    dialog.ShowRows();
    return std::nullopt;
  }

  RowRoute RouteOf(const Job& job, const ScaleEntry&) const override {
    const std::string& relay_host = job.settings.relay_host;
    if (relay_host.empty()) {
      return Unusable(texts::kRowBadAddress,
                      "the relay host name ([Scale] RelayHost in ScaleAddress.ini) is empty");
    }
    if (relay_host.size() > kMaxRelayHostLength) {
      return Unusable(texts::kRowBadAddress, "the relay host name " + Quoted(relay_host) +
                                                 " ([Scale] RelayHost) is unusable: it has " +
                                                 std::to_string(relay_host.size()) +
                                                 " characters, and a job carries at most " +
                                                 std::to_string(kMaxRelayHostLength));
    }
    return RowRoute{
        std::make_shared<const RelayedRoute>(relay_host, settings::kRelayPort,
                                             job.settings.scale_id, job.settings.scale_password),
        nullptr,
        {}};
  }
};

}  // namespace

const RowRoutes& RowRoutesOf(const JobSettings& settings) {
  static const DirectRows direct;
  static const RelayRow relay;
  if (settings.lan_mode) return direct;
  return relay;
}

}  // namespace veltrax
