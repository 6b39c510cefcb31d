/*
 * Resets the reconnection budget and tells whether another LAN reconnection may be tried.
 */
#include "workers/exchange.h"

namespace veltrax {

void Exchange::Begin() {
  budget_ = kReconnectBudgetStart;
  line_never_quiet_ = false;
}

bool Exchange::CanReconnect() const {
  return policy_.reconnect_calls > 0 && link_.LanMode() && budget_ > 0;
}

}  // namespace veltrax
