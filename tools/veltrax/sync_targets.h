// The scales a sync or diff serves: from -s LIST, or every scale with an
// IP in the address books, each with the address and port its state is
// tied to; and the settings a sync cannot serve.
#pragma once

#include <string>
#include <vector>

#include "veltrax/address_books.h"
#include "veltrax/options.h"

namespace veltrax::tool {

struct SyncTarget {
  int scale = 0;
  std::string address;
  int port = 0;
};

SyncTarget TargetOf(int scale, const AddressBooks& books);
// In the order of the list, each scale once.
std::vector<SyncTarget> TargetsOf(const Command& command, const AddressBooks& books);

// Why sync does not serve this folder's settings; empty when it does.
std::string SettingsRefusal(const AddressBooks& books);

}  // namespace veltrax::tool
