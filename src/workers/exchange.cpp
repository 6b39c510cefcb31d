#include "workers/exchange.h"

namespace veltrax {

void Exchange::Begin() {
  budget_ = kReconnectBudgetStart;
  line_never_quiet_ = false;
}

int Exchange::ConnectCalls() const {
  return policy_.reconnect_calls > 0 ? policy_.reconnect_calls : kOpenConnectionCalls;
}

bool Exchange::LacksItsRecord() const {
  return policy_.records_needed && reply_.valid && !IsBareStatus(reply_.status) &&
         !reply_.records_whole;
}

bool Exchange::CanReconnect() const {
  return policy_.reconnect_calls > 0 && link_.Reopens() && budget_ > 0;
}

}  // namespace veltrax
