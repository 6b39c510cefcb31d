// The column list writer of the received tables.
#include "records/table_columns.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {
namespace {

std::u16string WriteColumn(const Column& column, const uint8_t* record,
                           const LineContext& context) {
  const uint8_t* field = record + column.offset;
  switch (column.kind) {
    case ColumnKind::Signed:
      return WriteInteger(field, column.width, true);
    case ColumnKind::Unsigned:
      return WriteInteger(field, column.width, false);
    case ColumnKind::Decimal:
      return WriteDecimal(field);
    case ColumnKind::DateTime:
      return WriteDateTime(field, context.today);
    case ColumnKind::Flag:
      return WriteFlag(field);
    case ColumnKind::Utf16:
      return ReadUtf16Field(field, column.width);
    case ColumnKind::EscapedUtf16:
      return EscapedUtf16Column(field, column.width);
    case ColumnKind::Ansi:
      return ReadAnsiField(field, column.width, context.code_page);
    case ColumnKind::EscapedAnsi:
      return EscapedAnsiColumn(field, column.width, context.code_page);
  }
  return {};
}

}  // namespace

std::u16string WriteReceivedLine(const ReceivedLine& line, const uint8_t* record, size_t size,
                                 const LineContext& context) {
  const FullRecord full(record, size, line.record_size);
  std::u16string text;
  for (size_t i = 0; i < line.column_count; ++i) {
    if (i > 0 && line.commas == Commas::Between) text += u',';
    text += WriteColumn(line.columns[i], full.Data(), context);
    if (line.commas == Commas::AfterEach) text += u',';
  }
  return text;
}

}  // namespace veltrax::records
