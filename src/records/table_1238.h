// Table 1238: the host's current local date and time, sent to set a scale's
// clock. Needs no host data file.
#pragma once

#include <cstdint>

#include "records/converter.h"

namespace veltrax::records {

// Record offsets: the day comes first, unlike the packed date-time of other tables.
namespace table1238 {
inline constexpr uint16_t kRecordSize = 6;
inline constexpr size_t kDay = 0;
inline constexpr size_t kMonth = 1;
inline constexpr size_t kYearOfCentury = 2;
inline constexpr size_t kHour = 3;
inline constexpr size_t kMinute = 4;
inline constexpr size_t kSecond = 5;
static_assert(kSecond + 1 == kRecordSize);
}  // namespace table1238

// Writes one frame with the moment read once now; 1, or -2 when the frame
// file cannot be created or written.
FrameFileResult ConvertTable1238(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
