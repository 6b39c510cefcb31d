#include "veltrax/sync_targets.h"

#include <algorithm>

#include "controller/scale_list_tokens.h"
#include "settings/scale_limits.h"

namespace veltrax::tool {

SyncTarget TargetOf(int scale, const AddressBooks& books) {
  return {scale, books.book.ReadScaleIp(scale), books.book.ReadScalePort(scale)};
}

std::vector<SyncTarget> TargetsOf(const Command& command, const AddressBooks& books) {
  std::vector<int> numbers;
  if (command.scales.empty()) {
    for (int n = settings::kFirstScale; n <= settings::kLastScale; ++n) {
      if (!books.book.ReadScaleIp(n).empty()) numbers.push_back(n);
    }
  } else {
    for (int n : ParseScaleNoList(command.scales)) {
      if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
  }
  std::vector<SyncTarget> targets;
  for (int n : numbers) targets.push_back(TargetOf(n, books));
  return targets;
}

std::string SettingsRefusal(const AddressBooks& books) {
  if (!books.book.LoadScaleSettings().lan_mode) {
    return "sync serves scales on the LAN only: in WAN mode ([Scale] LANMode=0 in " +
           books.Files() +
           ") every call reaches the one scale behind the relay, whose state a sync cannot tie "
           "to an address of its own; use send";
  }
  if (books.book.ReadFixScaleList().force) {
    return "sync cannot choose the scales of a call while [FixScaleList] "
           "ForceSendToFixScaleList=1 in " +
           books.Files() +
           ": every call would go to the fixed list, so a difference meant for one scale would "
           "reach others; set it to 0 or use send";
  }
  return {};
}

}  // namespace veltrax::tool
