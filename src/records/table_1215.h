// Table 1215: numbered records of one value kept in ten-thousandths, only
// received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrax::records {

namespace table1215 {
inline constexpr int32_t kDataType = 1215;
inline constexpr size_t kRecordNo = 0;     // int32
inline constexpr size_t kScaledValue = 4;  // int32, the value times 10000
inline constexpr uint16_t kRecordSize = 8;

static_assert(kScaledValue == kRecordNo + 4 && kRecordSize == kScaledValue + 4);
}  // namespace table1215

// The value v as a signed number with four decimals: "-" when v is negative,
// then |v| / 10000, ".", and |v| mod 10000 padded to four digits (123456 ->
// 12.3456, 50 -> 0.0050, -123456 -> -12.3456). Every int32 has its text, the
// lowest included.
std::u16string WriteScaledValue(int32_t value);

// One received record (size bytes; a shorter one than 8 is read as if
// zero-filled) to "number,value". Any thread; no state.
std::u16string WriteTable1215Line(const uint8_t* record, size_t size);

}  // namespace veltrax::records
