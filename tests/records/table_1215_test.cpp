/*
 * Checks how table 1215 records become text, first the scaled number alone, then the whole line,
 * then a record cut short by its size argument.
 */
#include "records/table_1215.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using namespace table1215;
using veltrax::testing::RecordBytes;

// The integer counts ten-thousandths, so 123456 reads 12.3456. The sign must survive a zero whole
// part (-50 gives -0.0050), and INT32_MIN has no positive int32_t to negate into.
TEST(Table1215Writer, WritesTheValueWithFourDecimals) {
  const struct {
    int32_t value;
    std::u16string text;
  } cases[] = {
      {123456, u"12.3456"},        {50, u"0.0050"},
      {-123456, u"-12.3456"},      {0, u"0.0000"},
      {-50, u"-0.0050"},           {-1, u"-0.0001"},
      {10000, u"1.0000"},          {-10000, u"-1.0000"},
      {99999, u"9.9999"},          {100001, u"10.0001"},
      {INT32_MAX, u"214748.3647"}, {INT32_MIN, u"-214748.3648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WriteScaledValue(c.value), c.text);
  }
}

TEST(Table1215Writer, WritesTheSignedNumberAndTheValue) {
  const struct {
    int32_t number;
    int32_t value;
    std::u16string line;
  } cases[] = {
      {5, 123456, u"5,12.3456"},
      {-1, -123456, u"-1,-12.3456"},
      {2147483647, 50, u"2147483647,0.0050"},
  };
  for (const auto& c : cases) {
    const RecordBytes record =
        RecordBytes(kRecordSize).I32(kRecordNo, c.number).I32(kScaledValue, c.value);
    EXPECT_EQ(WriteTable1215Line(record.Data(), record.Size()), c.line);
  }
}

TEST(Table1215Writer, ReadsAShortRecordAsZeroFilled) {
  const RecordBytes record = RecordBytes(kRecordSize).I32(kRecordNo, 5).I32(kScaledValue, 77);
  // Size 4 ends behind the record number, so the 77 must read as 0 and not as 0.0077.
  EXPECT_EQ(WriteTable1215Line(record.Data(), 4), u"5,0.0000");
}

}  // namespace
}  // namespace veltrax::records
