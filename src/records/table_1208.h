// Table 1208: numbered records of a text, a decimal, a byte, ten entries of
// three integers and a text each, and two short texts. A received line puts
// the two short texts ahead of the entries, unlike a host line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/host_data_file.h"
#include "records/table_columns.h"
#include "records/table_fields.h"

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

// The host line in field order. The byte keeps the low 8 bits of the
// integer, not the byte codec: 300 is kept as 44.
constexpr std::array<Field, kLineFields> HostFieldList() {
  std::array<Field, kLineFields> fields{};
  fields[0] = IntegerField(1, kRecordNo);
  fields[1] = Utf16Field(2, kText1, kText1Size);
  fields[2] = DecimalField(3, kDecimalValue);
  fields[3] = LowByteField(4, kByteValue, /*is_signed=*/false);
  for (size_t k = 0; k < kEntryCount; ++k) {
    const int first = kFirstEntryField + kFieldsPerEntry * static_cast<int>(k);
    const size_t entry = EntryAt(k);
    fields[first - 1] = IntegerField(first, entry + kEntryValue1);
    fields[first] = IntegerField(first + 1, entry + kEntryValue2);
    fields[first + 1] = Utf16Field(first + 2, entry + kEntryText, kEntryTextSize);
    fields[first + 2] = IntegerField(first + 3, entry + kEntryValue3);
  }
  fields[kShortText1Field - 1] = Utf16Field(kShortText1Field, kShortText1, kShortTextSize);
  fields[kShortText2Field - 1] = Utf16Field(kShortText2Field, kShortText2, kShortTextSize);
  return fields;
}
inline constexpr std::array<Field, kLineFields> kHostFields = HostFieldList();
inline constexpr HostLineFields kHostLine{kRecordSize, kLineFields, kHostFields.data(),
                                          kHostFields.size()};
static_assert(FieldsFit(kHostLine));

// The received line: the two short texts come ahead of the entries. Every
// text has a mark for each comma, so that every line keeps its 46 commas.
inline constexpr size_t kReceivedColumns = 6 + kFieldsPerEntry * kEntryCount;
constexpr std::array<Column, kReceivedColumns> ReceivedColumnList() {
  std::array<Column, kReceivedColumns> columns{};
  columns[0] = SignedColumn(kRecordNo);
  columns[1] = TextColumn(ColumnKind::EscapedUtf16, kText1, kText1Size);
  columns[2] = DecimalColumn(kDecimalValue);
  columns[3] = UnsignedColumn(kByteValue, 1);
  columns[4] = TextColumn(ColumnKind::EscapedUtf16, kShortText1, kShortTextSize);
  columns[5] = TextColumn(ColumnKind::EscapedUtf16, kShortText2, kShortTextSize);
  for (size_t k = 0; k < kEntryCount; ++k) {
    const size_t first = 6 + kFieldsPerEntry * k;
    const size_t entry = EntryAt(k);
    columns[first] = SignedColumn(entry + kEntryValue1);
    columns[first + 1] = SignedColumn(entry + kEntryValue2);
    columns[first + 2] = TextColumn(ColumnKind::EscapedUtf16, entry + kEntryText, kEntryTextSize);
    columns[first + 3] = SignedColumn(entry + kEntryValue3);
  }
  return columns;
}
inline constexpr std::array<Column, kReceivedColumns> kReceivedColumnList = ReceivedColumnList();
inline constexpr ReceivedLine kReceivedLine{kRecordSize, kReceivedColumnList.data(),
                                            kReceivedColumnList.size(), Commas::AfterEach};
static_assert(ColumnsFit(kReceivedLine));
}  // namespace table1208

// Fills the all-zero 868-byte record from one host line of at least 46
// fields (more are ignored); false rejects a shorter line.
inline constexpr auto ParseTable1208Line = ParseFields<table1208::kHostLine>;

// One received record (size bytes, at least 868 expected; a shorter one is
// read as if zero-filled) to its 46 columns, each followed by a comma, texts
// with "[<2C>]" for a comma.
inline constexpr auto WriteTable1208Line = WriteColumns<table1208::kReceivedLine>;

// One frame per accepted line. Frames written, -1 when the host data file
// does not open, -2 when the frame file cannot be created or written whole.
inline constexpr auto ConvertTable1208 = ConvertFields<table1208::kHostLine>;

// A received line (no line end) as the host data line that a send turns
// into the same record: the two short texts move from columns 5 and 6 behind
// the entries, and the comma behind the last column goes. A line of fewer
// columns stays as it is.
std::u16string HostFormOfTable1208Line(const std::u16string& received, bool plu_name2_off);

}  // namespace veltrax::records
