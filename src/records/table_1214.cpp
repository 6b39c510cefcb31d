// Table 1214: the line parser, the line writer and the converter.
#include "records/table_1214.h"

#include "protocol/frame_codes.h"
#include "records/frame_packing.h"
#include "records/line_notes.h"
#include "records/receive_writers.h"
#include "records/received_columns.h"
#include "records/send_codecs.h"

namespace veltrax::records {
namespace {

using namespace table1214;

// Byte1 reads back as 0..255, Byte2 to Byte6 as -128..127.
bool ByteIsSigned(size_t k) { return k > 0; }

std::u16string LineOf(const uint8_t* record) {
  std::u16string line = WriteInteger(record + kRecordNo, 4);
  for (size_t k = 0; k < kByteCount; ++k) {
    line += u',';
    line += WriteInteger(record + kByte1 + k, 1, ByteIsSigned(k));
  }
  line += u',';
  line += ReadUtf16Field(record + kLongText, kLongTextSize);
  return line;
}

}  // namespace

bool ParseTable1214Line(const HostLine& line, uint8_t* record) {
  if (line.FieldCount() < kLineFields) {
    NoteRefused("too few fields: " + std::to_string(line.FieldCount()) +
                " where the table needs at least " + std::to_string(kLineFields));
    return false;
  }
  StoreInteger(record, kRecordNo, line.Field(1));
  // The low 8 bits of the integer, not the byte codec: -56 and 200 both
  // store 0xC8, 256 stores 0.
  for (size_t k = 0; k < kByteCount; ++k) {
    record[kByte1 + k] = LowByteCodec(line.Field(2 + static_cast<int>(k)), ByteIsSigned(k));
  }
  // A line that ends with field 7 has no text; the record still goes.
  const HostField text = line.RestAfterComma(kLineFields);
  if (text.Present) StoreUtf16Text(record, kLongText, kLongTextSize, text);
  return true;
}

std::u16string WriteTable1214Line(const uint8_t* record, size_t size) {
  return LineOf(FullRecord(record, size, kRecordSize).Data());
}

int32_t ConvertTable1214(platform::Env& env, const ConverterInput& input) {
  PackingPlan plan;
  plan.Command = static_cast<uint16_t>(input.DataType);
  plan.RecordSize = kRecordSize;
  plan.RecordsPerFrame = 1;
  plan.Operation = OpWrite;
  return ConvertHostFile(env, input.HostDataPath, input.FramePath, plan, ParseTable1214Line);
}

}  // namespace veltrax::records
