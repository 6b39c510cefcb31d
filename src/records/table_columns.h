// Received lines as data: a table that is received writes its line as a list
// of columns, each a field of the record at a fixed place taken by one of the
// receive writers. A table's column list stands beside its layout, where the
// compiler checks that every column lies inside the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/line_context.h"

namespace veltrax::records {

enum class ColumnKind : uint8_t {
  Signed,        // little-endian integer of 1, 2 or 4 bytes, signed
  Unsigned,      // the same, unsigned
  Decimal,       // 4 bytes, unsigned hundredths with two decimals
  DateTime,      // the packed date-time
  Flag,          // "1" for the byte 1, else "0"
  Utf16,         // UTF-16 text, trimmed, as stored
  EscapedUtf16,  // the same with each comma as "[<2C>]"
  Ansi,          // 8-bit text, trimmed, as stored
  EscapedAnsi,   // the same with each comma as "[<2C>]"
};

struct Column {
  ColumnKind kind = ColumnKind::Signed;
  uint16_t offset = 0;
  uint16_t width = 0;
};

constexpr Column SignedColumn(size_t offset, size_t width = 4) {
  return {ColumnKind::Signed, static_cast<uint16_t>(offset), static_cast<uint16_t>(width)};
}
constexpr Column UnsignedColumn(size_t offset, size_t width = 4) {
  return {ColumnKind::Unsigned, static_cast<uint16_t>(offset), static_cast<uint16_t>(width)};
}
constexpr Column DecimalColumn(size_t offset) {
  return {ColumnKind::Decimal, static_cast<uint16_t>(offset), 4};
}
constexpr Column DateTimeColumn(size_t offset) {
  return {ColumnKind::DateTime, static_cast<uint16_t>(offset), 6};
}
constexpr Column TextColumn(ColumnKind kind, size_t offset, size_t width) {
  return {kind, static_cast<uint16_t>(offset), static_cast<uint16_t>(width)};
}

// Where the commas go: between columns only, or behind every column (the
// last too).
enum class Commas : bool { Between, AfterEach };

// A received line: the record's full size, its columns in line order and
// its commas. The columns are a static array that outlives the description.
struct ReceivedLine {
  uint16_t record_size = 0;
  const Column* columns = nullptr;
  size_t column_count = 0;
  Commas commas = Commas::Between;
};

template <size_t N>
constexpr ReceivedLine ReceivedLineOf(uint16_t record_size, const Column (&columns)[N],
                                      Commas commas = Commas::Between) {
  return {record_size, columns, N, commas};
}

// True when every column has a width its writer takes and lies inside the
// record: for a static_assert beside each table's layout.
constexpr bool ColumnsFit(const ReceivedLine& line) {
  for (size_t i = 0; i < line.column_count; ++i) {
    const Column& c = line.columns[i];
    if (c.offset + c.width > line.record_size) return false;
    switch (c.kind) {
      case ColumnKind::Signed:
      case ColumnKind::Unsigned:
        if (c.width != 1 && c.width != 2 && c.width != 4) return false;
        break;
      case ColumnKind::Decimal:
        if (c.width != 4) return false;
        break;
      case ColumnKind::DateTime:
        if (c.width != 6) return false;
        break;
      case ColumnKind::Flag:
        if (c.width != 1) return false;
        break;
      default:
        if (c.width == 0) return false;
        break;
    }
  }
  return true;
}

// One received record (size bytes; a shorter one than the line's record is
// read as if zero-filled) to its line, without a line end; the context's
// day is what an invalid date becomes, its code page what 8-bit text is
// converted from. Any thread; no state.
std::u16string WriteReceivedLine(const ReceivedLine& line, const uint8_t* record, size_t size,
                                 const LineContext& context);

// A table's line writer, bound to its column list: a table module names it
// as its own (WriteTable1217Line = WriteColumns<table1217::kReceivedLine>).
template <const ReceivedLine& kLine>
std::u16string WriteColumns(const uint8_t* record, size_t size, const LineContext& context) {
  return WriteReceivedLine(kLine, record, size, context);
}

}  // namespace veltrax::records
