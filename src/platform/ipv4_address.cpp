// IPv4 addresses in text and by name, the same code over both socket layers.
#include <cstdio>
#include <cstring>

#include "platform/system/socket.h"
#include "platform/system_sockets.h"

namespace veltrax::platform {

// Turns dotted text or a host name into an Ipv4Address and back. The octets are copied straight
// from the socket layer's network byte order, so octets[0] is the first number of the dotted form
// and nothing is swapped.
bool ParseDottedIpv4(const char* text, Ipv4Address* address) {
  in_addr parsed{};
  if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1) return false;
  std::memcpy(address->octets, &parsed, 4);
  return true;
}

// False means the lookup itself failed; true with *found false means it worked but gave no usable
// IPv4 entry, and *first is then untouched.
bool LookupIpv4Host(const char* name, bool* found, Ipv4Address* first) {
  *found = false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (name == nullptr || getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    std::memcpy(first->octets, &ipv4->sin_addr, 4);
    *found = true;
    break;
  }
  freeaddrinfo(list);
  return true;
}

std::string FormatDottedIpv4(const Ipv4Address& address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", address.octets[0], address.octets[1],
                address.octets[2], address.octets[3]);
  return text;
}

}  // namespace veltrax::platform
