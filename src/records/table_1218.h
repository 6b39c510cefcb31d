// Table 1218: numbered records of five values (one a byte) and a UTF-16
// text, only received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/table_columns.h"

namespace veltrax::records {

namespace table1218 {
inline constexpr int32_t kDataType = 1218;
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kValue1 = 4;    // int32
inline constexpr size_t kValue2 = 8;    // int32
inline constexpr size_t kValue3 = 12;   // int32
inline constexpr size_t kValue4 = 16;   // uint8
inline constexpr size_t kUnused = 17;   // 3 bytes the scale fills as it likes
inline constexpr size_t kValue5 = 20;   // int32
inline constexpr size_t kText1 = 24;    // UTF-16 text, 24 units
inline constexpr size_t kText1Size = 48;
inline constexpr uint16_t kRecordSize = 72;

static_assert(kValue1 == kRecordNo + 4 && kValue2 == kValue1 + 4 && kValue3 == kValue2 + 4);
static_assert(kValue4 == kValue3 + 4 && kUnused == kValue4 + 1 && kValue5 == kUnused + 3);
static_assert(kText1 == kValue5 + 4 && kRecordSize == kText1 + kText1Size);

inline constexpr Column kReceivedColumns[] = {
    SignedColumn(kRecordNo),
    SignedColumn(kValue1),
    SignedColumn(kValue2),
    SignedColumn(kValue3),
    UnsignedColumn(kValue4, 1),
    SignedColumn(kValue5),
    TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1218

// One received record (size bytes; a shorter one than 72 is read as if
// zero-filled) to "number,v1,v2,v3,v4,v5,text", v4 the byte 0 to 255,
// commas in the text written as "[<2C>]". Any thread; no state.
inline constexpr auto WriteTable1218Line = WriteColumns<table1218::kReceivedLine>;

}  // namespace veltrax::records
