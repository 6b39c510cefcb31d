// Table 1230: numbered records of a UTF-16 text, two values and an 8-bit
// text, only received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/table_columns.h"

namespace veltrax::records {

namespace table1230 {
inline constexpr int32_t kDataType = 1230;
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kText1 = 4;     // UTF-16 text, 28 units
inline constexpr size_t kText1Size = 56;
inline constexpr size_t kValue1 = 60;        // int32
inline constexpr size_t kValue2 = 64;        // int32
inline constexpr size_t kEightBitText = 68;  // 8-bit text, 20 bytes
inline constexpr size_t kEightBitTextSize = 20;
inline constexpr uint16_t kRecordSize = 88;

static_assert(kText1 == kRecordNo + 4 && kValue1 == kText1 + kText1Size);
static_assert(kValue2 == kValue1 + 4 && kEightBitText == kValue2 + 4);
static_assert(kRecordSize == kEightBitText + kEightBitTextSize);

inline constexpr Column kReceivedColumns[] = {
    SignedColumn(kRecordNo),
    TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size),
    SignedColumn(kValue1),
    SignedColumn(kValue2),
    TextColumn(ColumnKind::Ansi, kEightBitText, kEightBitTextSize),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1230

// One received record (size bytes; a shorter one than 88 is read as if
// zero-filled) to "number,text,v1,v2,8-bit text". Commas in the UTF-16 text
// are written as "[<2C>]"; the 8-bit text keeps its commas, so such a line
// has more than five comma-separated parts. Any thread; no state.
inline constexpr auto WriteTable1230Line = WriteColumns<table1230::kReceivedLine>;

}  // namespace veltrax::records
