// Table 1216: small keyed text entries, addressed by a three-part key
// (Key1 0..1, Key2 1..7, Key3 1..11) instead of a record number, each with a
// small value and an 8-bit and a UTF-16 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/converter.h"
#include "records/host_data_file.h"
#include "records/line_context.h"

namespace veltrax::records {

namespace table1216 {
inline constexpr size_t kKey1 = 0;     // int32, 0..1
inline constexpr size_t kKey2 = 4;     // int32, 1..7
inline constexpr size_t kKey3 = 8;     // int32, 1..11
inline constexpr size_t kValue4 = 12;  // int32, 0..4
inline constexpr size_t kText5 = 16;   // 8-bit text
inline constexpr size_t kText5Size = 40;
inline constexpr size_t kText6 = 56;  // UTF-16 text, 28 units
inline constexpr size_t kText6Size = 56;
inline constexpr uint16_t kRecordSize = 112;
inline constexpr uint16_t kRecordsPerFrame = 8;
static_assert(kKey2 == kKey1 + 4 && kKey3 == kKey2 + 4 && kValue4 == kKey3 + 4);
static_assert(kText5 == kValue4 + 4 && kText6 == kText5 + kText5Size);
static_assert(kText6 + kText6Size == kRecordSize);
static_assert(kRecordSize * kRecordsPerFrame <= 1483);
}  // namespace table1216

// Fills the all-zero 112-byte record from one host line; false rejects it.
// Fields 1 to 4 are the key and the value, untrimmed decimal integers in
// their ranges; field 5 is the 8-bit text as it stands; the rest of the line
// behind the fifth comma, trimmed, is the UTF-16 text.
bool ParseTable1216Line(const HostLine& line, uint8_t* record);

// One received record (size bytes, at least 112 expected; a shorter one is
// read as if zero-filled) to its six columns, texts with "[<2C>]" for a
// comma and "[<br>]" for a line feed. No comma after the last column.
// Text5 is converted from the context's code page.
std::u16string WriteTable1216Line(const uint8_t* record, size_t size, const LineContext& context);

// Frames of up to eight records. A host data file that does not open still
// gives an (empty) frame file and the result 0; -2 when the frame file
// cannot be created or written whole.
FrameFileResult ConvertTable1216(platform::Env& env, const ConverterInput& input);

// A received line (no line end) as the host data line that a send turns
// into the same record: the keys, the value and the 8-bit text (which
// cannot hold a comma) as they stand, then the UTF-16 text to the end of the
// line with its commas as they stand.
std::u16string HostFormOfTable1216Line(const std::u16string& received, bool plu_name2_off);

}  // namespace veltrax::records
