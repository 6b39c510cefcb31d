// The line writers of every receivable table. The core is a static library,
// and a module that registered itself would be left out of any link that
// refers to nothing else in it; so the receive registry seeds itself from
// this list when it is first used.
#pragma once

#include <cstdint>
#include <vector>

#include "records/receive_registry.h"

namespace veltrax::records {

struct ListedLineWriter {
  int32_t DataType = 0;
  LineWriter Writer;
};

// The tables with their writers (1999 has none: its blocks are raw bytes). Any thread.
std::vector<ListedLineWriter> ListedLineWriters();

}  // namespace veltrax::records
