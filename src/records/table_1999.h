// Table 1999: any binary file, moved in numbered blocks of 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/converter.h"

namespace veltrax::records {

namespace table1999 {
inline constexpr size_t kBlockIndex = 0;  // uint32: 0 for the file's first 1024 bytes
inline constexpr size_t kBlockData = 4;
inline constexpr size_t kBlockDataSize = 1024;
inline constexpr uint16_t kRecordSize = kBlockData + kBlockDataSize;
static_assert(kRecordSize == 1028);
}  // namespace table1999

// One frame per whole 1024 bytes of the host file (a shorter rest is not
// sent). Frames written, -1 when the host file does not open, -2 when the
// frame file cannot be created or written whole.
FrameFileResult ConvertTable1999(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
