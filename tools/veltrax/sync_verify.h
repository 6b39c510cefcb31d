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
// receive failed or what it wrote cannot be read back. A record whose
// receive disagrees with what the last sync recorded is unknown in it.
ScaleState ReceivedState(platform::Env& env, const Command& command, const SyncTarget& target,
                         const SyncIo& io);

// A receive does not show every byte a record may hold: table 1207
// received in the standard layout shows none of the fields the extended
// layout sent. So where the digest a receive gives and the one the last
// sync recorded (known and not unknown) disagree, the record is made
// unknown in received: it is sent again rather than taken as the file's.
void DistrustDisagreements(const ScaleState& recorded, ScaleState* received);

}  // namespace veltrax::tool
