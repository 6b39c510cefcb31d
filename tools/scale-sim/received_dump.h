// The simulator's tables as a host reads them: for every table a receive
// turns into lines, the file that a receive of the whole table writes
// (UTF-16LE lines behind a byte-order mark, written by the simulator's own
// received lines), and for table 1999 its binary file of 1024-byte blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scale_sim.h"
#include "sim_tables.h"

namespace veltrax::sim {

// Writes <dir>/<prefix>_<table>.received.txt for every table holding records
// that has a received-line form, and <prefix>_1999.bin for table 1999.
// Table 1207 is written in its standard layout (PluName2Flag 1). Returns the
// number of files, or -1 when one could not be written.
int DumpReceivedForm(const Tables& tables, const std::string& dir, const std::string& prefix);

// Everything the simulator holds, into dir: ScaleSim::Dump's files (what a
// later start loads) and the received form of every scale's and every
// account's tables. Safe while the scales run. The number of files, or -1.
int DumpWithReceivedForm(const ScaleSim& sim, const std::vector<Account>& accounts,
                         const std::string& dir);

}  // namespace veltrax::sim
