// Table 1214: numbered records of one unsigned and five signed byte values
// and a text of up to 500 UTF-16 units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/converter.h"
#include "records/host_data_file.h"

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
}  // namespace table1214

// Fills the all-zero 1012-byte record from one host line of at least seven
// fields; false rejects a shorter line. The values keep the low 8 bits of
// the integer (256 gives 0); no escape mark is decoded in the text.
bool ParseTable1214Line(const HostLine& line, uint8_t* record);

// One received record (size bytes, at least 1012 expected; a shorter one is
// read as if zero-filled) to its eight columns: Byte1 unsigned, Byte2 to
// Byte6 signed, the text trimmed but otherwise as stored.
std::u16string WriteTable1214Line(const uint8_t* record, size_t size);

// One frame per accepted line. Frames written, -1 when the host data file
// does not open, -2 when the frame file cannot be created or written whole.
int32_t ConvertTable1214(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
