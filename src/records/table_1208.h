// Table 1208: numbered records of a text, a decimal, a byte, ten entries of
// three integers and a text each, and two short texts. A received line puts
// the two short texts ahead of the entries, unlike a host line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/converter.h"
#include "records/host_data_file.h"

namespace veltrax::records {

namespace table1208 {
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kText1 = 4;     // UTF-16 text, 28 units
inline constexpr size_t kText1Size = 56;
inline constexpr size_t kDecimalValue = 60;  // decimal, two places
inline constexpr size_t kByteValue = 64;     // uint8
inline constexpr size_t kEntries = 68;       // 10 entries of kEntrySize
inline constexpr size_t kEntryCount = 10;
inline constexpr size_t kEntrySize = 76;
inline constexpr size_t kShortText1 = 828;  // UTF-16 text, 10 units
inline constexpr size_t kShortText2 = 848;  // UTF-16 text, 10 units
inline constexpr size_t kShortTextSize = 20;
inline constexpr uint16_t kRecordSize = 868;

// Inside an entry.
inline constexpr size_t kEntryValue1 = 0;  // int32
inline constexpr size_t kEntryValue2 = 4;  // int32
inline constexpr size_t kEntryText = 8;    // UTF-16 text, 32 units
inline constexpr size_t kEntryTextSize = 64;
inline constexpr size_t kEntryValue3 = 72;  // int32

// Host line: fields 1 to 4, then four per entry, then the two short texts.
inline constexpr int kFirstEntryField = 5;
inline constexpr int kFieldsPerEntry = 4;
inline constexpr int kShortText1Field = 45;
inline constexpr int kShortText2Field = 46;
inline constexpr int kLineFields = 46;

static_assert(kText1 == kRecordNo + 4 && kDecimalValue == kText1 + kText1Size);
static_assert(kByteValue == kDecimalValue + 4 && kEntries == kByteValue + 4);
static_assert(kEntryValue2 == kEntryValue1 + 4 && kEntryText == kEntryValue2 + 4);
static_assert(kEntryValue3 == kEntryText + kEntryTextSize && kEntrySize == kEntryValue3 + 4);
static_assert(kShortText1 == kEntries + kEntryCount * kEntrySize);
static_assert(kShortText2 == kShortText1 + kShortTextSize);
static_assert(kRecordSize == kShortText2 + kShortTextSize);
static_assert(kShortText1Field == kFirstEntryField + kFieldsPerEntry * int{kEntryCount});
static_assert(kLineFields == kShortText2Field);

inline constexpr size_t EntryAt(size_t k) { return kEntries + kEntrySize * k; }
}  // namespace table1208

// Fills the all-zero 868-byte record from one host line of at least 46
// fields (more are ignored); false rejects a shorter line.
bool ParseTable1208Line(const HostLine& line, uint8_t* record);

// One received record (size bytes, at least 868 expected; a shorter one is
// read as if zero-filled) to its 46 columns, each followed by a comma, texts
// with "[<2C>]" for a comma.
std::u16string WriteTable1208Line(const uint8_t* record, size_t size);

// One frame per accepted line. Frames written, -1 when the host data file
// does not open, -2 when the frame file cannot be created or written whole.
int32_t ConvertTable1208(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
