// --verify: what a scale holds, learned by a receive of its whole table as
// a host data file, in place of what the last sync recorded.
#pragma once

#include "platform/env.h"
#include "veltrax/options.h"
#include "veltrax/sync_io.h"
#include "veltrax/sync_state.h"
#include "veltrax/sync_targets.h"

namespace veltrax::tool {

// The state rebuilt from the receive; not known (with the reason) when the
// receive failed or what it wrote cannot be read back.
ScaleState ReceivedState(platform::Env& env, const Command& command, const SyncTarget& target,
                         const SyncIo& io);

}  // namespace veltrax::tool
