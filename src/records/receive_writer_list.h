// The line writers of the tables that are only received. These tables have
// no converter that would pull their modules into a link, so the receive
// registry seeds itself from this list when it is first used.
#pragma once

#include <cstdint>
#include <vector>

#include "records/receive_registry.h"

namespace veltrax::records {

struct ListedLineWriter {
  int32_t DataType = 0;
  LineWriter Writer;
};

// 1204, 1215, 1217, 1218, 1230, 1231 and 1992 with their writers. Any thread.
std::vector<ListedLineWriter> ListedLineWriters();

}  // namespace veltrax::records
