// Table 1216: the line parser, the line writer and the converter.
#include "records/table_1216.h"

#include <string_view>

#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "records/escape_marks.h"
#include "records/frame_packing.h"
#include "records/host_form.h"
#include "records/line_notes.h"
#include "records/receive_writers.h"
#include "records/received_columns.h"
#include "records/send_codecs.h"
#include "records/table_fields.h"

namespace veltrax::records {
namespace {

using namespace table1216;

struct KeyField {
  int field_no;
  size_t offset;
  int32_t min;
  int32_t max;
};

inline constexpr KeyField kKeyFields[] = {
    {1, kKey1, 0, 1},
    {2, kKey2, 1, 7},
    {3, kKey3, 1, 11},
    {4, kValue4, 0, 4},
};

// The key fields are taken as they stand: blanks ahead of the number are
// allowed, anything behind its digits (a blank included) is not. Digits far
// beyond any range are cut off early so the value cannot overflow.
template <typename Char>
bool ReadKeyNumber(std::basic_string_view<Char> text, int32_t min, int32_t max, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == Char(' ') || text[i] == Char('\t'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == Char('+') || text[i] == Char('-'))) {
    negative = text[i] == Char('-');
    ++i;
  }
  if (i == text.size()) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < Char('0') || text[i] > Char('9')) return false;
    magnitude = magnitude * 10 + (text[i] - Char('0'));
    if (magnitude > max + int64_t{1}) magnitude = max + int64_t{1};
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < min || signed_value > max) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}

bool ReadKeyField(const HostField& field, const KeyField& key, int32_t& value) {
  return field.mode == TextMode::Ansi ? ReadKeyNumber(field.bytes, key.min, key.max, value)
                                      : ReadKeyNumber(field.units, key.min, key.max, value);
}

// A received text gets marks for the characters that would split its column
// or its line.
std::u16string Escaped(std::u16string text) {
  ApplyRules(text, {{kComma, kCommaMark}, {kLineFeed, kLineFeedMark}});
  return text;
}

std::u16string LineOf(const uint8_t* record, platform::Env* code_page) {
  std::u16string line;
  for (const KeyField& key : kKeyFields) {
    line += WriteInteger(record + key.offset, 4);
    line += u',';
  }
  line += Escaped(ReadAnsiField(record + kText5, kText5Size, code_page));
  line += u',';
  line += Escaped(ReadUtf16Field(record + kText6, kText6Size));
  return line;
}

}  // namespace

bool ParseTable1216Line(const HostLine& line, uint8_t* record) {
  // Fields 1 to 5 each end at a comma; field 6 is the rest behind the fifth.
  if (line.FieldCount() < 6) {
    NoteRefused(line, "too few fields: " + std::to_string(line.FieldCount()) +
                          " where the table needs at least " + std::to_string(6));
    return false;
  }
  for (const KeyField& key : kKeyFields) {
    int32_t value = 0;
    if (!ReadKeyField(line.Field(key.field_no), key, value)) {
      NoteRefused(line, "field " + std::to_string(key.field_no) + " is \"" +
                            platform::Utf16ToUtf8(line.Field(key.field_no).ToUtf16()) +
                            "\", not a whole number in " + std::to_string(key.min) + ".." +
                            std::to_string(key.max));
      return false;
    }
    PutI32Le(record + key.offset, value);
  }
  StoreAnsiBytes(record, kText5, kText5Size, AnsiUntrimmedTextCodec(line.Field(5), kText5Size));
  StoreUtf16Text(record, kText6, kText6Size, line.RestAfterComma(5));
  return true;
}

std::u16string WriteTable1216Line(const uint8_t* record, size_t size, const LineContext& context) {
  return LineOf(FullRecord(record, size, kRecordSize).Data(), context.code_page);
}

FrameFileResult ConvertTable1216(platform::Env& env, const ConverterInput& input) {
  const FrameFileResult frames =
      ConvertTableRecords(env, input, kRecordSize, kRecordsPerFrame, ParseTable1216Line);
  if (frames.frames != kHostFileNotOpened) return frames;
  // A host data file that does not open is an empty table here, not a
  // failure of its own: the frame file is still made, with no frames in it.
  FrameFileWriter writer(env);
  (void)writer.Create(input.frame_path);
  return writer.Finish();
}

std::u16string HostFormOfTable1216Line(const std::u16string& received, bool) {
  constexpr int kUtf16TextColumn = 6;
  const std::u16string text = ColumnsFrom(received, kUtf16TextColumn);
  return received.substr(0, received.size() - text.size()) + WithCommas(text);
}

}  // namespace veltrax::records
