/*
 * Checks the line writer of table 1992, which puts the columns in another order than the record
 * and takes the current day from its context when a stored date is invalid. A fully set base
 * record is changed one part at a time, so a wrong line points to one column.
 */
#include "records/table_1992.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_env.h"
#include "support/clock_guard.h"
#include "support/gbk_env.h"
#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1992;
using veltrax::testing::FixedClockEnv;
using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::RecordBytes;

// Every field set, the unused bytes too, so a column read from the wrong
// place shows.
RecordBytes Record() {
  return RecordBytes(kRecordSize)
      .Bytes(kKeyText, "KEY")
      .Bytes(kUnused1, std::string(30, 'u'))
      .Bytes(kDateTime, "\x19\x0B\x05\x0E\x07\x09")
      .Bytes(kUnused2, "uu")
      .I32(kValue1, 42)
      .Utf16(kText1, u"text")
      .I32(kDecimal1, 1999)
      .I32(kDecimal2, 5)
      .Bytes(kSignedByte, "\xFFuuu");
}

TEST(Table1992Writer, WritesValueTextKeyDateDecimalsAndByte) {
  // The real clock does no harm here, because the stored date is valid: bytes 19 0B 05 0E 07 09
  // read as 2025-11-05 14:07:09. The temporary record lives until the comparison is done.
  EXPECT_EQ(WriteTable1992Line(Record().Data(), kRecordSize,
                               LineContext{false, platform::SystemEnv().LocalNow(), &GbkEnv()}),
            u"42,text,KEY,2025-11-05 14:07:09,19.99,0.05,-1");
}

TEST(Table1992Writer, ColumnsOneByOne) {
  // Set to an afternoon time, so the expected midnight shows that only the day is taken from the
  // clock.
  const FixedClockEnv clock(2026, 12, 22, 16, 30, 5);
  // 1999 and 5 count hundredths, giving 19.99 and 0.05; byte FF is -1.
  const std::u16string tail = u",19.99,0.05,-1";
  const struct {
    const char* name;
    RecordBytes record;
    std::u16string line;
  } cases[] = {
      {"month 13 gives today at midnight", Record().Bytes(kDateTime, "\x19\x0D\x01\x00\x00\x00"),
       u"42,text,KEY,2026-12-22 00:00:00" + tail},
      {"all-zero date gives today at midnight", Record().Bytes(kDateTime, std::string(6, '\0')),
       u"42,text,KEY,2026-12-22 00:00:00" + tail},
      {"comma of the text escaped", Record().Utf16(kText1, u"a,b,"),
       u"42,a[<2C>]b[<2C>],KEY,2025-11-05 14:07:09" + tail},
      {"comma of the key kept, key trimmed and converted",
       Record().Bytes(kKeyText, "  K,\xD6\xD0\t"), u"42,text,K,中,2025-11-05 14:07:09" + tail},
      {"full key of 30 bytes", Record().Bytes(kKeyText, std::string(30, 'k')),
       u"42,text," + std::u16string(30, u'k') + u",2025-11-05 14:07:09" + tail},
      {"decimals taken as unsigned, signed byte range",
       Record().I32(kValue1, -7).I32(kDecimal1, -1).I32(kDecimal2, 0).Bytes(kSignedByte, "\x80"),
       u"-7,text,KEY,2025-11-05 14:07:09,42949672.95,0.00,-128"},
      {"highest signed byte", Record().Bytes(kSignedByte, "\x7F"),
       u"42,text,KEY,2025-11-05 14:07:09,19.99,0.05,127"},
  };
  // Stored as -1, the first decimal reads as 4294967295 and gives 42949672.95, while kValue1 keeps
  // its sign.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteTable1992Line(c.record.Data(), c.record.Size(),
                                 LineContext{false, clock.Now(), &GbkEnv()}),
              c.line);
  }
}

}  // namespace
}  // namespace veltrax::records
