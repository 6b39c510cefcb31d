// The delete request list: the frame file of a delete job, one delete order
// per record number of a range, or one order that clears the whole table.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax::records {

enum class DeleteAdmission {
  RangeOrAll,  // 1204, 1207, 1208, 1209, 1214, 1215, 1818
  AllOnly,     // 1216, 1262, 1817, 1832, 1837
  No,          // every other table
};

DeleteAdmission DeleteAdmissionOf(int32_t data_type);

// Writes the list for an admitted table into frame_path: with from_no and
// to_no both 0 one clear order, else one order per number from from_no to
// to_no (unsigned, both included; 0 skipped). Returns the frames written, or
// -1 when the frame file could not be created or not be written whole.
int32_t WriteDeleteRequestList(const std::u16string& frame_path, int32_t data_type, int32_t from_no,
                               int32_t to_no);

}  // namespace veltrax::records
