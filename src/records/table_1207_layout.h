// The item record of table 1207 (ItemRecord, 480 bytes on the scale): its
// field offsets, and the line field numbers that feed them. Two layouts share
// the first 180 bytes; they differ from offset 180 on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrax::records::table1207 {

inline constexpr uint16_t kDataType = 1207;
inline constexpr size_t kItemRecordSize = 480;
// What a frame carries of each record: the standard layout stops before
// Name2, the extended layout adds Decimal8 to Decimal12. Name2 is never sent.
inline constexpr uint16_t kStandardSentSize = 180;
inline constexpr uint16_t kExtendedSentSize = 200;
inline constexpr uint16_t kRecordsPerFrame = 7;

inline constexpr size_t kPluNo = 0;  // int32, the table's RecordNo
inline constexpr size_t kText2 = 4;  // 8-bit text
inline constexpr size_t kText2Size = 16;
inline constexpr size_t kInt3 = 20;
inline constexpr size_t kInt4 = 24;
inline constexpr size_t kName = 28;  // UTF-16 text
inline constexpr size_t kNameSize = 56;
inline constexpr size_t kDecimal6 = 84;
inline constexpr size_t kDecimal7 = 88;
inline constexpr size_t kByte13 = 92;  // Byte13 .. Byte19, one byte each
inline constexpr size_t kByteCount = 7;
inline constexpr size_t kExtendedMark = 99;
inline constexpr size_t kInt20 = 100;  // Int20 .. Int22
inline constexpr size_t kInt21 = 104;
inline constexpr size_t kInt22 = 108;
inline constexpr size_t kText23 = 112;  // UTF-16 text
inline constexpr size_t kText23Size = 8;
// Three groups of flag, flag, int16 and packed date-time, 10 bytes apart.
inline constexpr size_t kGroup = 120;
inline constexpr size_t kGroupCount = 3;
inline constexpr size_t kGroupStride = 10;
inline constexpr size_t kGroupFlagOn = 0;      // Flag24 / Flag28 / Flag32
inline constexpr size_t kGroupFlagOff = 1;     // Flag25 / Flag29 / Flag33
inline constexpr size_t kGroupShort = 2;       // Short26 / Short30 / Short34
inline constexpr size_t kGroupDate = 4;        // Date27 / Date31 / Date35
inline constexpr size_t kGroupReserved = 150;  // 2 bytes, zero
inline constexpr size_t kInt36 = 152;
inline constexpr size_t kInt37 = 156;
inline constexpr size_t kDate38 = 160;
inline constexpr size_t kDate39 = 166;
inline constexpr size_t kDecimal40 = 172;
inline constexpr size_t kOptionBits = 176;      // uint16 bit field
inline constexpr size_t kOptionReserved = 178;  // 2 bytes, zero
// Extended layout only: Decimal8 .. Decimal12.
inline constexpr size_t kDecimal8 = 180;
inline constexpr size_t kExtraDecimalCount = 5;
// Name2, UTF-16 text: 150 units at 180 (standard), 140 units at 200 (extended).
inline constexpr size_t kStandardName2 = 180;
inline constexpr size_t kStandardName2Size = 300;
inline constexpr size_t kExtendedName2 = 200;
inline constexpr size_t kExtendedName2Size = 280;

inline constexpr size_t kDecimalSize = 4;
inline constexpr size_t kDateSize = 6;

static_assert(kText2 == kPluNo + 4 && kInt3 == kText2 + kText2Size);
static_assert(kInt4 == kInt3 + 4 && kName == kInt4 + 4);
static_assert(kDecimal6 == kName + kNameSize && kDecimal7 == kDecimal6 + kDecimalSize);
static_assert(kByte13 == kDecimal7 + kDecimalSize && kExtendedMark == kByte13 + kByteCount);
static_assert(kInt20 == kExtendedMark + 1 && kInt21 == kInt20 + 4 && kInt22 == kInt21 + 4);
static_assert(kText23 == kInt22 + 4 && kGroup == kText23 + kText23Size);
static_assert(kGroupDate + kDateSize == kGroupStride);
static_assert(kGroupReserved == kGroup + kGroupCount * kGroupStride);
static_assert(kInt36 == kGroupReserved + 2 && kInt37 == kInt36 + 4);
static_assert(kDate38 == kInt37 + 4 && kDate39 == kDate38 + kDateSize);
static_assert(kDecimal40 == kDate39 + kDateSize && kOptionBits == kDecimal40 + kDecimalSize);
static_assert(kOptionReserved == kOptionBits + 2 && kOptionReserved + 2 == kStandardSentSize);
static_assert(kDecimal8 == kStandardSentSize);
static_assert(kDecimal8 + kExtraDecimalCount * kDecimalSize == kExtendedSentSize);
static_assert(kExtendedName2 == kExtendedSentSize);
static_assert(kStandardName2 + kStandardName2Size == kItemRecordSize);
static_assert(kExtendedName2 + kExtendedName2Size == kItemRecordSize);
static_assert(kExtendedSentSize * kRecordsPerFrame <= 1483, "seven records fit one frame");

// OptionBits: Flag41 .. Flag44 in bits 0 to 3, Choice45 in bits 4 to 6,
// Choice46 in bits 7 to 11; bits 12 to 15 stay 0.
inline constexpr unsigned kFlag41Bit = 0;
inline constexpr unsigned kOptionFlagCount = 4;
inline constexpr unsigned kChoice45Shift = 4;
inline constexpr uint16_t kChoice45Mask = 0x7;
inline constexpr uint16_t kChoice45Max = 3;
inline constexpr unsigned kChoice46Shift = 7;
inline constexpr uint16_t kChoice46Mask = 0x1F;
inline constexpr uint16_t kChoice46Max = 11;

// Field numbers of the line (and columns of a received line).
inline constexpr int kFieldPluNo = 1;
inline constexpr int kFieldText2 = 2;
inline constexpr int kFieldInt3 = 3;
inline constexpr int kFieldInt4 = 4;
inline constexpr int kFieldName = 5;
inline constexpr int kFieldDecimal6 = 6;
inline constexpr int kFieldDecimal7 = 7;
inline constexpr int kFieldDecimal8 = 8;  // .. 12, extended layout only
inline constexpr int kFieldByte13 = 13;   // .. 19
inline constexpr int kFieldInt20 = 20;    // .. 22
inline constexpr int kFieldText23 = 23;
inline constexpr int kFieldGroup = 24;  // 24 .. 35, four fields per group
inline constexpr int kGroupFields = 4;
inline constexpr int kFieldInt36 = 36;
inline constexpr int kFieldInt37 = 37;
inline constexpr int kFieldDate38 = 38;
inline constexpr int kFieldDate39 = 39;
inline constexpr int kFieldDecimal40 = 40;
inline constexpr int kFieldFlag41 = 41;  // .. 44
inline constexpr int kFieldChoice45 = 45;
inline constexpr int kFieldName2 = 46;  // when field 45 is not the last
// The standard layout's line has no fields 8 to 12: its eighth field is 13.
inline constexpr int kStandardSkippedFields = 5;
inline constexpr int kColumnCount = 47;

}  // namespace veltrax::records::table1207
