// The delete request list: the frame file of a delete job, one delete order
// per record number of a range, or one order that clears the whole table.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"
#include "records/frame_file_result.h"

namespace veltrax::records {

// The most range orders one delete job may hold. Each order is a 1500-byte
// block of the frame file, so this many make 1.5 GB; record numbers of real
// tables stay far below a million, while a range such as 1 to 4294967295
// would fill the disk (6 TB) before any worker started.
inline constexpr uint32_t kMaxDeleteOrders = 1000000;

// The range orders of from_no..to_no (unsigned, both included, 0 skipped);
// 0 for an empty range. The clear order (0 and 0) is not a range.
uint64_t DeleteOrderCount(int32_t from_no, int32_t to_no);

// Writes the list for a table the catalog admits (records/table_catalog.h) into frame_path: with
// from_no and to_no both 0 one clear order, else one order per number from from_no to to_no
// (unsigned, both included; 0 skipped). Returns the frames written, or -1 when the frame file could
// not be created or not be written whole (with the file's error), or when the range holds more than
// kMaxDeleteOrders numbers (nothing is then created).
FrameFileResult WriteDeleteRequestList(platform::Env& env, const std::u16string& frame_path,
                                       int32_t data_type, int32_t from_no, int32_t to_no);

}  // namespace veltrax::records
