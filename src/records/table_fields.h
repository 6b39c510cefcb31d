// Host lines as data: a table whose line is a fixed list of fields stores
// each field at a fixed place of the record through one of the send codecs.
// A table's field list stands beside its layout, where the compiler checks
// that every field lies inside the record. Also the converter skeleton of
// the tables that pack a fixed number of records per frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/converter.h"
#include "records/frame_packing.h"
#include "records/host_data_file.h"

namespace veltrax::records {

enum class FieldKind : uint8_t {
  Integer,          // int32 by the integer codec
  Decimal,          // decimal, two places
  LowByte,          // the low 8 bits of the integer, read back unsigned
  SignedLowByte,    // the same, read back signed
  Utf16Text,        // UTF-16 text of the field's width
  Utf16RestOfLine,  // everything from this field to the end of the line,
                    // commas included, as UTF-16 text; left zero when the
                    // line ends before it
};

struct Field {
  int number = 0;  // its place in the line, from 1
  FieldKind kind = FieldKind::Integer;
  uint16_t offset = 0;
  uint16_t width = 0;
};

constexpr Field IntegerField(int number, size_t offset) {
  return {number, FieldKind::Integer, static_cast<uint16_t>(offset), 4};
}
constexpr Field DecimalField(int number, size_t offset) {
  return {number, FieldKind::Decimal, static_cast<uint16_t>(offset), 4};
}
constexpr Field LowByteField(int number, size_t offset, bool is_signed) {
  return {number, is_signed ? FieldKind::SignedLowByte : FieldKind::LowByte,
          static_cast<uint16_t>(offset), 1};
}
constexpr Field Utf16Field(int number, size_t offset, size_t width) {
  return {number, FieldKind::Utf16Text, static_cast<uint16_t>(offset),
          static_cast<uint16_t>(width)};
}
constexpr Field Utf16RestField(int number, size_t offset, size_t width) {
  return {number, FieldKind::Utf16RestOfLine, static_cast<uint16_t>(offset),
          static_cast<uint16_t>(width)};
}

// A host line: the record's size, the fewest fields an accepted line has
// and its fields in the order they are stored. The fields are a static
// array that outlives the description.
struct HostLineFields {
  uint16_t record_size = 0;
  int min_fields = 0;
  const Field* fields = nullptr;
  size_t field_count = 0;
};

// True when every field has a place in the line and lies inside the
// record: for a static_assert beside each table's layout.
constexpr bool FieldsFit(const HostLineFields& line) {
  if (line.min_fields < 1) return false;
  for (size_t i = 0; i < line.field_count; ++i) {
    const Field& f = line.fields[i];
    if (f.number < 1 || f.width == 0 || f.offset + f.width > line.record_size) return false;
  }
  return true;
}

// Fills the all-zero record from one host line; false (noted as refused)
// when the line has fewer than min_fields fields. Fields behind the list
// are ignored.
bool ParseHostLineFields(const HostLineFields& fields, const HostLine& line, uint8_t* record);

// The converter of a table of record_size-byte records, records_per_frame
// to an OpWrite frame, each from one line parse accepts. Frames written, -1
// when the host data file does not open, -2 when the frame file cannot be
// created or written whole.
FrameFileResult ConvertTableRecords(platform::Env& env, const ConverterInput& input,
                                    uint16_t record_size, uint16_t records_per_frame,
                                    const LineParser& parse);

// A table's parser and converter, bound to its field list: a table module
// names them as its own (ParseTable1208Line = ParseFields<table1208::...>).
template <const HostLineFields& kFields>
bool ParseFields(const HostLine& line, uint8_t* record) {
  return ParseHostLineFields(kFields, line, record);
}
// One record per frame.
template <const HostLineFields& kFields>
FrameFileResult ConvertFields(platform::Env& env, const ConverterInput& input) {
  return ConvertTableRecords(env, input, kFields.record_size, 1, ParseFields<kFields>);
}

}  // namespace veltrax::records
