// Table 1992: records named by an 8-bit key text, with a date and time, a
// value, a UTF-16 text, two decimals and a signed byte, only received. The
// scale is asked for the record after a given key, so the key comes first in
// the record but third in the received line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/table_columns.h"

namespace veltrax::records {

namespace table1992 {
inline constexpr int32_t kDataType = 1992;
inline constexpr size_t kKeyText = 0;  // 8-bit text, 30 bytes
inline constexpr size_t kKeyTextSize = 30;
inline constexpr size_t kUnused1 = 30;   // 30 bytes
inline constexpr size_t kDateTime = 60;  // packed date-time
inline constexpr size_t kDateTimeSize = 6;
inline constexpr size_t kUnused2 = 66;  // 2 bytes
inline constexpr size_t kValue1 = 68;   // int32
inline constexpr size_t kText1 = 72;    // UTF-16 text, 28 units
inline constexpr size_t kText1Size = 56;
inline constexpr size_t kDecimal1 = 128;    // decimal, two places
inline constexpr size_t kDecimal2 = 132;    // decimal, two places
inline constexpr size_t kSignedByte = 136;  // int8
inline constexpr size_t kUnused3 = 137;     // 3 bytes
inline constexpr uint16_t kRecordSize = 140;

static_assert(kUnused1 == kKeyText + kKeyTextSize && kDateTime == kUnused1 + 30);
static_assert(kUnused2 == kDateTime + kDateTimeSize && kValue1 == kUnused2 + 2);
static_assert(kText1 == kValue1 + 4 && kDecimal1 == kText1 + kText1Size);
static_assert(kDecimal2 == kDecimal1 + 4 && kSignedByte == kDecimal2 + 4);
static_assert(kUnused3 == kSignedByte + 1 && kRecordSize == kUnused3 + 3);

inline constexpr Column kReceivedColumns[] = {
    SignedColumn(kValue1),
    TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size),
    TextColumn(ColumnKind::Ansi, kKeyText, kKeyTextSize),
    DateTimeColumn(kDateTime),
    DecimalColumn(kDecimal1),
    DecimalColumn(kDecimal2),
    SignedColumn(kSignedByte, 1),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1992

// One received record (size bytes; a shorter one than 140 is read as if
// zero-filled) to "value,text,key,yyyy-mm-dd hh:nn:ss,d1,d2,byte". Commas in
// the UTF-16 text are written as "[<2C>]"; the key keeps its commas. An
// invalid date or time gives today at 00:00:00. Any thread; no state.
inline constexpr auto WriteTable1992Line = WriteColumns<table1992::kReceivedLine>;

}  // namespace veltrax::records
