// Table 1208: the line parser, the line writer and the converter.
#include "records/table_1208.h"

#include "protocol/frame_codes.h"
#include "records/escape_marks.h"
#include "records/frame_packing.h"
#include "records/line_notes.h"
#include "records/receive_writers.h"
#include "records/received_columns.h"
#include "records/send_codecs.h"

namespace veltrax::records {
namespace {

using namespace table1208;

// A received text gets a mark for each comma, so that every line keeps its
// 46 commas.
std::u16string TextColumn(const uint8_t* field, size_t width) {
  std::u16string text = ReadUtf16Field(field, width);
  // The rule runs on the text alone, before AddColumn puts the separator behind it; run over the
  // joined line it would turn the separators into marks as well.
  ApplyRules(text, {{kComma, kCommaMark}});
  return text;
}

// The comma goes behind the last column too, so a line of 6 + 10 * 4 columns ends in a comma.
void AddColumn(std::u16string& line, const std::u16string& column) {
  line += column;
  line += u',';
}

// Reads at fixed offsets with no size check, so the caller must pass a full kRecordSize bytes.
std::u16string LineOf(const uint8_t* record) {
  std::u16string line;
  AddColumn(line, WriteInteger(record + kRecordNo, 4));
  AddColumn(line, TextColumn(record + kText1, kText1Size));
  AddColumn(line, WriteDecimal(record + kDecimalValue));
  AddColumn(line, WriteInteger(record + kByteValue, 1, false));
  AddColumn(line, TextColumn(record + kShortText1, kShortTextSize));
  AddColumn(line, TextColumn(record + kShortText2, kShortTextSize));
  for (size_t k = 0; k < kEntryCount; ++k) {
    // Entry 0 starts at 68 and entry 9 at 68 + 76 * 9 = 752, ending at 828, where the first short
    // text begins.
    const uint8_t* entry = record + EntryAt(k);
    AddColumn(line, WriteInteger(entry + kEntryValue1, 4));
    AddColumn(line, WriteInteger(entry + kEntryValue2, 4));
    AddColumn(line, TextColumn(entry + kEntryText, kEntryTextSize));
    AddColumn(line, WriteInteger(entry + kEntryValue3, 4));
  }
  return line;
}

}  // namespace

bool ParseTable1208Line(const HostLine& host_line, uint8_t* record) {
  const HostFields line(host_line);
  // The count is checked before the first store, so a refused line leaves the record untouched.
  if (line.Count() < kLineFields) {
    NoteRefused("too few fields: " + std::to_string(line.Count()) +
                " where the table needs at least " + std::to_string(kLineFields));
    return false;
  }
  StoreInteger(record, kRecordNo, line.Field(1));
  StoreUtf16Text(record, kText1, kText1Size, line.Field(2));
  StoreDecimal(record, kDecimalValue, line.Field(3));
  // The low 8 bits of the integer, not the byte codec: 300 is kept as 44.
  record[kByteValue] = LowByteCodec(line.Field(4), /*is_signed=*/false);
  for (size_t k = 0; k < kEntryCount; ++k) {
    // Field numbers count from 1: entry 0 takes fields 5 to 8, entry 9 takes 41 to 44, which
    // leaves 45 and 46 for the short texts.
    const int first = kFirstEntryField + kFieldsPerEntry * static_cast<int>(k);
    const size_t entry = EntryAt(k);
    StoreInteger(record, entry + kEntryValue1, line.Field(first));
    StoreInteger(record, entry + kEntryValue2, line.Field(first + 1));
    StoreUtf16Text(record, entry + kEntryText, kEntryTextSize, line.Field(first + 2));
    StoreInteger(record, entry + kEntryValue3, line.Field(first + 3));
  }
  StoreUtf16Text(record, kShortText1, kShortTextSize, line.Field(kShortText1Field));
  StoreUtf16Text(record, kShortText2, kShortTextSize, line.Field(kShortText2Field));
  return true;
}

std::u16string WriteTable1208Line(const uint8_t* record, size_t size) {
  // The temporary FullRecord lives until LineOf has returned, so its data can be read throughout
  // the call.
  return LineOf(FullRecord(record, size, kRecordSize).Data());
}

int32_t ConvertTable1208(platform::Env& env, const ConverterInput& input) {
  PackingPlan plan;
  plan.Command = static_cast<uint16_t>(input.DataType);
  plan.RecordSize = kRecordSize;
  plan.RecordsPerFrame = 1;
  plan.Operation = OpWrite;
  // The parser is handed over as a callback; the plan's record size must match the offsets it
  // writes to.
  return ConvertHostFile(env, input.HostDataPath, input.FramePath, plan, ParseTable1208Line);
}

}  // namespace veltrax::records
