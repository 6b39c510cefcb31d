// The field list parser of the host lines and the converter skeleton.
#include "records/table_fields.h"

#include <string>

#include "protocol/frame_codes.h"
#include "records/line_notes.h"
#include "records/send_codecs.h"

namespace veltrax::records {
namespace {

void StoreField(const Field& field, const HostFields& line, uint8_t* record) {
  switch (field.kind) {
    case FieldKind::Integer:
      StoreInteger(record, field.offset, line.Field(field.number));
      return;
    case FieldKind::Decimal:
      StoreDecimal(record, field.offset, line.Field(field.number));
      return;
    // The low 8 bits of the integer, not the byte codec: -56 and 200 both
    // store 0xC8, 300 stores 44 and 256 stores 0.
    case FieldKind::LowByte:
      record[field.offset] = LowByteCodec(line.Field(field.number), /*is_signed=*/false);
      return;
    case FieldKind::SignedLowByte:
      record[field.offset] = LowByteCodec(line.Field(field.number), /*is_signed=*/true);
      return;
    case FieldKind::Utf16Text:
      StoreUtf16Text(record, field.offset, field.width, line.Field(field.number));
      return;
    case FieldKind::Utf16RestOfLine: {
      // A line that ends with the field before has no text; the record
      // still goes.
      const HostField rest = line.RestAfterComma(field.number - 1);
      if (rest.present) StoreUtf16Text(record, field.offset, field.width, rest);
      return;
    }
  }
}

}  // namespace

bool ParseHostLineFields(const HostLineFields& fields, const HostLine& host_line, uint8_t* record) {
  const HostFields line(host_line);
  if (line.Count() < fields.min_fields) {
    NoteRefused(host_line, "too few fields: " + std::to_string(line.Count()) +
                               " where the table needs at least " +
                               std::to_string(fields.min_fields));
    return false;
  }
  for (size_t i = 0; i < fields.field_count; ++i) StoreField(fields.fields[i], line, record);
  return true;
}

FrameFileResult ConvertTableRecords(platform::Env& env, const ConverterInput& input,
                                    uint16_t record_size, uint16_t records_per_frame,
                                    const LineParser& parse) {
  PackingPlan plan;
  plan.command = static_cast<uint16_t>(input.data_type);
  plan.record_size = record_size;
  plan.records_per_frame = records_per_frame;
  plan.operation = OpWrite;
  return ConvertHostFile(env, input.host_data_path, input.frame_path, plan, parse, input.notes);
}

}  // namespace veltrax::records
