// Column helpers shared by the tables that are only received (1204, 1215,
// 1217, 1218, 1230, 1231, 1992): comma-escaped text columns, the comma join,
// and a full-size view of a record that arrived shorter than its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/env.h"

namespace veltrax::records {

// The trimmed UTF-16 (or 8-bit, converted from the system code page) field
// with every comma written as "[<2C>]", so the column cannot split the line.
std::u16string EscapedUtf16Column(const uint8_t* field, size_t width);
std::u16string EscapedAnsiColumn(const uint8_t* field, size_t width, platform::Env* code_page);

// The columns separated by single commas, none behind the last.
std::u16string JoinColumns(std::initializer_list<std::u16string> columns);

// The record as it arrived when it holds at least full_size bytes; otherwise
// a zero-filled copy of full_size bytes, so a writer never reads past what
// arrived. The worker passes only full records; this keeps a direct caller
// (a test, a fuzzer) safe.
class FullRecord {
 public:
  FullRecord(const uint8_t* record, size_t size, size_t full_size);
  const uint8_t* Data() const { return data_; }

 private:
  std::vector<uint8_t> copy_;
  const uint8_t* data_;
};

}  // namespace veltrax::records
