/*
 * Checks the line writer of table 1217, which puts out two signed numbers and a UTF-16 text. Each
 * case fills a fresh record and compares the whole line.
 */
#include "records/table_1217.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1217;
using veltrax::testing::RecordBytes;

RecordBytes Record(int32_t number, int32_t value) {
  return RecordBytes(kRecordSize).I32(kRecordNo, number).I32(kValue1, value);
}

// An unset text still leaves its comma at the end of the line. The text is trimmed but keeps inner
// blanks, and 12 units fill the field, so reading must stop there without a terminator.
TEST(Table1217Writer, WritesNumberValueAndText) {
  const struct {
    const char* name;
    RecordBytes record;
    std::u16string line;
  } cases[] = {
      {"signed numbers", Record(5, -3).Utf16(kText1, u"xy"), u"5,-3,xy"},
      {"lowest values", Record(INT32_MIN, INT32_MIN), u"-2147483648,-2147483648,"},
      {"commas escaped", Record(1, 2).Utf16(kText1, u"a,b,c"), u"1,2,a[<2C>]b[<2C>]c"},
      {"text trimmed, inner blank kept", Record(1, 2).Utf16(kText1, u"  a b\n"), u"1,2,a b"},
      {"full text of 12 units", Record(1, 2).Utf16(kText1, u"abcdefghijkl"), u"1,2,abcdefghijkl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTable1217Line(c.record.Data(), c.record.Size(), LineContext{}), c.line);
  }
}

}  // namespace
}  // namespace veltrax::records
