// The delete request list: the frame file of a delete job, one delete order
// per record number of a range, or one order that clears the whole table.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax::records {

// Writes the list for a table the catalog admits (records/table_catalog.h) into frame_path: with
// from_no and to_no both 0 one clear order, else one order per number from from_no to to_no
// (unsigned, both included; 0 skipped). Returns the frames written, or -1 when the frame file could
// not be created or not be written whole.
int32_t WriteDeleteRequestList(const std::u16string& frame_path, int32_t data_type, int32_t from_no,
                               int32_t to_no);

}  // namespace veltrax::records
