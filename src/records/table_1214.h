// Table 1214: numbered records of one unsigned and five signed byte values
// and a text of up to 500 UTF-16 units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "records/host_data_file.h"
#include "records/table_columns.h"
#include "records/table_fields.h"

namespace veltrax::records {

namespace table1214 {
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kByte1 = 4;     // uint8
inline constexpr size_t kByte2 = 5;     // int8; Byte3..Byte6 follow
inline constexpr size_t kByteCount = 6;
inline constexpr size_t kLongText = 10;  // UTF-16 text, 500 units
inline constexpr size_t kLongTextSize = 1000;
inline constexpr size_t kReserved = 1010;  // 2 bytes, zero
inline constexpr uint16_t kRecordSize = 1012;
static_assert(kByte1 == kRecordNo + 4 && kByte2 == kByte1 + 1);
static_assert(kLongText == kByte1 + kByteCount);
static_assert(kReserved == kLongText + kLongTextSize && kRecordSize == kReserved + 2);

// Host line: the number, the six values, then the text as the rest of the
// line behind the seventh comma.
inline constexpr int kLineFields = 7;

// The values keep the low 8 bits of the integer: Byte1 reads back as
// 0..255, Byte2 to Byte6 as -128..127.
inline constexpr Field kHostFields[] = {
    IntegerField(1, kRecordNo),        LowByteField(2, kByte1, false),
    LowByteField(3, kByte2, true),     LowByteField(4, kByte2 + 1, true),
    LowByteField(5, kByte2 + 2, true), LowByteField(6, kByte2 + 3, true),
    LowByteField(7, kByte2 + 4, true), Utf16RestField(kLineFields + 1, kLongText, kLongTextSize),
};
inline constexpr HostLineFields kHostLine{kRecordSize, kLineFields, kHostFields,
                                          std::size(kHostFields)};
static_assert(FieldsFit(kHostLine) && std::size(kHostFields) == kByteCount + 2);

inline constexpr Column kReceivedColumns[] = {
    SignedColumn(kRecordNo),     UnsignedColumn(kByte1, 1),
    SignedColumn(kByte2, 1),     SignedColumn(kByte2 + 1, 1),
    SignedColumn(kByte2 + 2, 1), SignedColumn(kByte2 + 3, 1),
    SignedColumn(kByte2 + 4, 1), TextColumn(ColumnKind::Utf16, kLongText, kLongTextSize),
};
inline constexpr ReceivedLine kReceivedLine = ReceivedLineOf(kRecordSize, kReceivedColumns);
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1214

// Fills the all-zero 1012-byte record from one host line of at least seven
// fields; false rejects a shorter line. The values keep the low 8 bits of
// the integer (256 gives 0); no escape mark is decoded in the text.
inline constexpr auto ParseTable1214Line = ParseFields<table1214::kHostLine>;

// One received record (size bytes, at least 1012 expected; a shorter one is
// read as if zero-filled) to its eight columns: Byte1 unsigned, Byte2 to
// Byte6 signed, the text trimmed but otherwise as stored.
inline constexpr auto WriteTable1214Line = WriteColumns<table1214::kReceivedLine>;

// One frame per accepted line. Frames written, -1 when the host data file
// does not open, -2 when the frame file cannot be created or written whole.
inline constexpr auto ConvertTable1214 = ConvertFields<table1214::kHostLine>;

}  // namespace veltrax::records
