// Column helpers of the received-only tables.
#include "records/received_columns.h"

#include <algorithm>

#include "records/escape_marks.h"
#include "records/receive_writers.h"

namespace veltrax::records {

std::u16string EscapedUtf16Column(const uint8_t* field, size_t width) {
  std::u16string text = ReadUtf16Field(field, width);
  // Marks go in after trimming, so the column may grow longer than the field's width / 2 units.
  ApplyRules(text, {{kComma, kCommaMark}});
  return text;
}

std::u16string EscapedAnsiColumn(const uint8_t* field, size_t width, platform::Env* code_page) {
  std::u16string text = ReadAnsiField(field, width, code_page);
  ApplyRules(text, {{kComma, kCommaMark}});
  return text;
}

std::u16string JoinColumns(std::initializer_list<std::u16string> columns) {
  std::u16string line;
  // A flag, not a test for an empty line, so an empty first column keeps its comma: "" and "5"
  // give ",5".
  bool first = true;
  for (const std::u16string& column : columns) {
    if (!first) line += u',';
    line += column;
    first = false;
  }
  return line;
}

// A full record is not copied, so the caller's buffer must outlive this object; a short one is
// read from copy_.
FullRecord::FullRecord(const uint8_t* record, size_t size, size_t full_size) : data_(record) {
  if (size >= full_size) return;
  copy_.assign(full_size, 0);
  if (size > 0) std::copy(record, record + size, copy_.begin());
  data_ = copy_.data();
}

}  // namespace veltrax::records
