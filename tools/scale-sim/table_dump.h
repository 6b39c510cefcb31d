// The simulator's tables as text files, one per scale and table, one line
// per record: the key (number, "k1,k2,k3" for table 1216, the key text for
// table 1992, "clock" for table 1238), a blank, the record bytes as hex.
// For the clock the line goes on with the date and time for the reader.
#pragma once

#include <cstdint>
#include <string>

#include "sim_tables.h"

namespace veltrax::sim {

std::string ScalePrefix(int scale);            // "scale3"
std::string AccountPrefix(uint32_t scale_id);  // "account1001"

// Writes <dir>/<prefix>_<table>.txt for every table holding records, and
// <prefix>_1238.txt when the clock was set. Returns the number of files, or
// -1 when one could not be written.
int DumpTables(const Tables& tables, const std::string& dir, const std::string& prefix);

// Reads every <dir>/<prefix>_<table>.txt back into tables. Returns the
// number of records read, or -1 on a file or line it cannot read.
int LoadTables(const std::string& dir, const std::string& prefix, Tables* tables);

}  // namespace veltrax::sim
