/*
 * Checks the line writer of table 1230, whose two texts are treated differently: the UTF-16 one
 * gets marks for its commas, the 8-bit one is converted from the code page and keeps them.
 */
#include "records/table_1230.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/gbk_env.h"
#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1230;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::RecordBytes;

// Sets the three numbers only; a text that a case leaves out gives an empty column.
RecordBytes Record() {
  return RecordBytes(kRecordSize).I32(kRecordNo, 9).I32(kValue1, -1).I32(kValue2, 100);
}

TEST(Table1230Writer, WritesFiveColumnsEscapingOnlyTheUtf16Text) {
  const struct {
    const char* name;
    RecordBytes record;
    std::u16string line;
  } cases[] = {
      {"plain", Record().Utf16(kText1, u"name").Bytes(kEightBitText, "code"),
       u"9,name,-1,100,code"},
      {"comma of the text escaped", Record().Utf16(kText1, u"a,b").Bytes(kEightBitText, "c"),
       u"9,a[<2C>]b,-1,100,c"},
      {"comma of the 8-bit text kept", Record().Bytes(kEightBitText, "x,y"), u"9,,-1,100,x,y"},
      {"8-bit text trimmed and converted", Record().Bytes(kEightBitText, "  \xD6\xD0,\xCE\xC4\t"),
       u"9,,-1,100,中,文"},
      {"full 8-bit text of 20 bytes", Record().Bytes(kEightBitText, "ABCDEFGHIJKLMNOPQRST"),
       u"9,,-1,100,ABCDEFGHIJKLMNOPQRST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTable1230Line(c.record.Data(), c.record.Size(), GbkLineContext()), c.line);
  }
}

TEST(Table1230Writer, ACommaInThe8BitTextGivesMoreThanFiveParts) {
  const RecordBytes record = Record().Utf16(kText1, u"a,b").Bytes(kEightBitText, "x,y,z");
  const std::u16string line = WriteTable1230Line(record.Data(), record.Size(), GbkLineContext());
  // Four commas part the five columns and two more come from x,y,z; the comma in a,b has become a
  // mark. A reader of the line must therefore take everything behind the fourth comma as the last
  // column.
  EXPECT_EQ(std::count(line.begin(), line.end(), u','), 6);
}

}  // namespace
}  // namespace veltrax::records
