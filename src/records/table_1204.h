// Table 1204: numbered records of a short 8-bit text and a UTF-16 text, only
// received. The record number is unsigned: the whole 32-bit range is valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/table_columns.h"

namespace veltrax::records {

namespace table1204 {
inline constexpr int32_t kDataType = 1204;
inline constexpr size_t kRecordNo = 0;      // uint32
inline constexpr size_t kEightBitText = 4;  // 8-bit text, 6 bytes
inline constexpr size_t kEightBitTextSize = 6;
inline constexpr size_t kText1 = 10;  // UTF-16 text, 20 units
inline constexpr size_t kText1Size = 40;
inline constexpr size_t kUnused = 50;  // 2 bytes the scale fills as it likes
inline constexpr uint16_t kRecordSize = 52;

static_assert(kEightBitText == kRecordNo + 4 && kText1 == kEightBitText + kEightBitTextSize);
static_assert(kUnused == kText1 + kText1Size && kRecordSize == kUnused + 2);

inline constexpr Column kReceivedColumns[] = {
    UnsignedColumn(kRecordNo),
    TextColumn(ColumnKind::EscapedAnsi, kEightBitText, kEightBitTextSize),
    TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1204

// One received record (size bytes; a shorter one than 52 is read as if
// zero-filled) to "number,8-bit text,text", commas in the texts written as
// "[<2C>]". Any thread; no state.
inline constexpr auto WriteTable1204Line = WriteColumns<table1204::kReceivedLine>;

}  // namespace veltrax::records
