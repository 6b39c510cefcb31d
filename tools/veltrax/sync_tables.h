// The tables a sync takes and how it tells their records apart, as the
// table catalog says: no list of the command-line host's own.
#pragma once

#include <vector>

#include "records/table_catalog.h"

namespace veltrax::tool {

// In table code order.
std::vector<int> SyncTables();
bool IsSyncTable(int table);
// How a sync keys the table's records; None for a table it never takes.
records::SyncKey SyncKeyOf(int table);

}  // namespace veltrax::tool
