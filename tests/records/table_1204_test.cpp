/*
 * Checks the comma-separated line written for a table 1204 record: its number, an 8-bit text and a
 * UTF-16 text. Record() starts each case from a numbered record, and the case adds the bytes it is
 * about. Texts are trimmed and their own commas replaced by a mark, so a line keeps three columns.
 */
#include "records/table_1204.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk_env.h"
#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1204;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::RecordBytes;

RecordBytes Record(int32_t number) { return RecordBytes(kRecordSize).I32(kRecordNo, number); }

struct LineCase {
  const char* name;
  RecordBytes record;
  std::u16string line;
};

// The number is set as a signed value but written unsigned, so -1 reads 4294967295.
TEST(Table1204Writer, WritesItsThreeColumns) {
  const std::vector<LineCase> cases = {
      {"number unsigned", Record(-1).Bytes(kEightBitText, "AB").Utf16(kText1, u"xy"),
       u"4294967295,AB,xy"},
      {"highest bit alone", Record(INT32_MIN), u"2147483648,,"},
      {"comma in the 8-bit text", Record(7).Bytes(kEightBitText, "A,B"), u"7,A[<2C>]B,"},
      {"empty text", Record(7).Bytes(kEightBitText, "AB"), u"7,AB,"},
      {"every comma of the text", Record(7).Utf16(kText1, u",a,,b,"),
       u"7,,[<2C>]a[<2C>][<2C>]b[<2C>]"},
      {"texts trimmed", Record(7).Bytes(kEightBitText, " A\tB ").Utf16(kText1, u"\t x y \r"),
       u"7,A\tB,x y"},
      {"full fields end at their width",
       Record(7).Bytes(kEightBitText, "ABCDEF").Utf16(kText1, u"0123456789abcdefghij"),
       u"7,ABCDEF,0123456789abcdefghij"},
      {"8-bit text from the code page", Record(7).Bytes(kEightBitText, "\xD6\xD0\xCE\xC4"),
       u"7,中文,"},
      {"unused bytes not read", Record(7).Bytes(kUnused, "zz"), u"7,,"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTable1204Line(c.record.Data(), c.record.Size(), GbkLineContext()), c.line);
  }
}

TEST(Table1204Writer, ReadsAShortRecordAsZeroFilled) {
  const RecordBytes record = Record(7).Bytes(kEightBitText, "AB");
  // Six bytes still cover the number and AB, and the UTF-16 text beyond them reads as empty. With
  // size 0 the number is 0 as well, yet both commas remain.
  EXPECT_EQ(WriteTable1204Line(record.Data(), 6, GbkLineContext()), u"7,AB,");
  EXPECT_EQ(WriteTable1204Line(record.Data(), 0, GbkLineContext()), u"0,,");
}

}  // namespace
}  // namespace veltrax::records
