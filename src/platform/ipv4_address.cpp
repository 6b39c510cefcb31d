// The dotted form of an address, the same on every platform.
#include <cstdio>

#include "platform/socket.h"

namespace veltrax::platform {

std::string FormatDottedIpv4(const Ipv4Address& address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", address.octets[0], address.octets[1],
                address.octets[2], address.octets[3]);
  return text;
}

}  // namespace veltrax::platform
