// The two routes to a scale, on top of the connection steps.
#include "protocol/scale_route.h"

#include <algorithm>

#include "platform/blank_trim.h"
#include "platform/wipe.h"

namespace veltrax {
namespace {

// A host ends at its first NUL, and never runs past its bound with its
// terminator.
std::string BoundedHost(const std::string& host) {
  std::string kept = host.substr(0, host.find('\0'));
  if (kept.size() > kMaxHostBytes) kept.resize(kMaxHostBytes);
  return kept;
}

// Cut to its bound first, then without the blanks, control bytes and NULs
// at its ends: 32 blanks and then text leave nothing, as a 32-byte field
// would.
std::string BoundedPassword(const std::string& password) {
  return std::string(platform::TrimBlankBytes(password, kMaxPasswordBytes));
}

}  // namespace

ScaleRoute::ScaleRoute(const std::string& host, int32_t port)
    : host_(BoundedHost(host)), port_(port) {}

bool DirectRoute::Resolve(platform::Env&, std::string& address) const {
  address = Host();
  return true;
}

LoginOutcome DirectRoute::LogIn(platform::Env&, TcpClient&, int, WireObserver*) const {
  return LoginOutcome::Accepted;
}

uint32_t DirectRoute::OwedWaitMs(uint32_t timeout_ms, uint32_t slowest_answer_ms) const {
  return std::min({timeout_ms, kOwedQuietMs, std::max(kOwedFloorMs, 3 * slowest_answer_ms)});
}

void DirectRoute::SettleOwed(TcpClient& socket, const std::string& address,
                             int connect_calls) const {
  int uncharged = 1;
  (void)Reconnect(socket, address.c_str(), Port(), connect_calls, uncharged);
}

RelayedRoute::RelayedRoute(const std::string& relay_host, int32_t port, uint32_t scale_id,
                           const std::string& password)
    : ScaleRoute(relay_host, port), scale_id_(scale_id), password_(BoundedPassword(password)) {}

RelayedRoute::~RelayedRoute() { platform::WipeText(password_); }

bool RelayedRoute::Resolve(platform::Env& env, std::string& address) const {
  char resolved[kResolvedAddressSize] = {};
  const bool looked = ResolveHost(env, Host().c_str(), resolved);
  address = resolved;
  return looked;
}

LoginOutcome RelayedRoute::LogIn(platform::Env& env, TcpClient& socket, int attempts,
                                 WireObserver* observer) const {
  return RelayLogin(env, socket, scale_id_, password_, attempts, observer);
}

uint32_t RelayedRoute::OwedWaitMs(uint32_t timeout_ms, uint32_t slowest_answer_ms) const {
  return std::min(timeout_ms, std::max(kOwedQuietMs, slowest_answer_ms));
}

void RelayedRoute::SettleOwed(TcpClient& socket, const std::string&, int) const {
  socket.ForgetOwed();
}

}  // namespace veltrax
