#include "veltrax/sync_tables.h"

namespace veltrax::tool {

std::vector<int> SyncTables() {
  std::vector<int> tables;
  for (const records::TableInfo& table : records::AllTables()) {
    if (table.sync_key != records::SyncKey::None) tables.push_back(table.data_type);
  }
  return tables;
}

bool IsSyncTable(int table) { return SyncKeyOf(table) != records::SyncKey::None; }

records::SyncKey SyncKeyOf(int table) {
  const records::TableInfo* info = records::FindTable(table);
  return info == nullptr ? records::SyncKey::None : info->sync_key;
}

}  // namespace veltrax::tool
