/*
 * Checks the line writer of table 1218: seven columns, one of them a single byte, and a record cut
 * short by its size argument.
 */
#include "records/table_1218.h"

#include <gtest/gtest.h>

#include <string>

#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1218;
using veltrax::testing::RecordBytes;

// Leaves kValue4 and the text unset, so they read as 0 and empty unless a case fills them.
RecordBytes Record() {
  return RecordBytes(kRecordSize)
      .I32(kRecordNo, 1)
      .I32(kValue1, -2)
      .I32(kValue2, 3)
      .I32(kValue3, -4)
      .I32(kValue5, -6);
}

// Only the first byte of kValue4 counts: C8 gives 200 whatever the next three hold.
TEST(Table1218Writer, WritesSevenColumnsInRecordOrder) {
  const struct {
    const char* name;
    RecordBytes record;
    std::u16string line;
  } cases[] = {
      {"byte unsigned, unused bytes set",
       Record().Bytes(kValue4, "\xC8\xFF\xFF\xFF").Utf16(kText1, u"txt"), u"1,-2,3,-4,200,-6,txt"},
      {"highest byte", Record().Bytes(kValue4, "\xFF"), u"1,-2,3,-4,255,-6,"},
      {"commas escaped", Record().Utf16(kText1, u"a,b"), u"1,-2,3,-4,0,-6,a[<2C>]b"},
      {"full text of 24 units", Record().Utf16(kText1, u"abcdefghijklmnopqrstuvwx"),
       u"1,-2,3,-4,0,-6,abcdefghijklmnopqrstuvwx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTable1218Line(c.record.Data(), c.record.Size(), LineContext{}), c.line);
  }
}

TEST(Table1218Writer, ReadsAShortRecordAsZeroFilled) {
  const RecordBytes record = Record().Utf16(kText1, u"txt");
  // The size ends just ahead of kValue5, so its -6 and the text must be ignored although the
  // buffer holds them.
  EXPECT_EQ(WriteTable1218Line(record.Data(), kValue5, LineContext{}), u"1,-2,3,-4,0,0,");
}

}  // namespace
}  // namespace veltrax::records
