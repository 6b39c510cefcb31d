// What a sync writes into a scale's state around each call: before it, the
// records it is about to change become unknown; after it, a scale that
// acknowledged the call holds what the call sent (or lost what it deleted),
// and one that did not keeps them unknown. Pure: the states are files only
// once the caller saves them.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "veltrax/sync_plan.h"
#include "veltrax/sync_state.h"

namespace veltrax::tool {

// Before a call to these scales: a sync killed during it leaves a state
// that makes the next sync send (or delete) those records again; a clear
// that did not end leaves the whole state unknown.
void MarkPending(const SyncCall& call, const std::vector<int>& scales,
                 const std::map<int, ScaleState*>& states);

// After the call: done are the scales whose rows ended Done. A row that
// failed may hold what the call sent or not, so its records stay unknown.
void RecordCall(const SyncCall& call, const FileRecords& file, const std::set<int>& done,
                const std::vector<int>& scales, const std::map<int, ScaleState*>& states);

}  // namespace veltrax::tool
