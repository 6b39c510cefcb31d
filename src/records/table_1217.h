// Table 1217: numbered records of one value and a short UTF-16 text, only
// received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/table_columns.h"

namespace veltrax::records {

namespace table1217 {
inline constexpr int32_t kDataType = 1217;
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kValue1 = 4;    // int32
inline constexpr size_t kText1 = 8;     // UTF-16 text, 12 units
inline constexpr size_t kText1Size = 24;
inline constexpr uint16_t kRecordSize = 32;

static_assert(kValue1 == kRecordNo + 4 && kText1 == kValue1 + 4);
static_assert(kRecordSize == kText1 + kText1Size);

inline constexpr Column kReceivedColumns[] = {
    SignedColumn(kRecordNo),
    SignedColumn(kValue1),
    TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1217

// One received record (size bytes; a shorter one than 32 is read as if
// zero-filled) to "number,value,text", commas in the text written as
// "[<2C>]". Any thread; no state.
inline constexpr auto WriteTable1217Line = WriteColumns<table1217::kReceivedLine>;

}  // namespace veltrax::records
