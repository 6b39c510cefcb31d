#include "records/table_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "records/table_fields.h"
#include "support/gbk_env.h"
#include "support/record_bytes.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::RecordBytes;

// A made-up record that has a field of every kind, so each column writer is
// taken once, the ones no table takes today among them.
constexpr uint16_t kSize = 34;
constexpr Column kEveryKind[] = {
    SignedColumn(0, 2),
    UnsignedColumn(0, 2),
    SignedColumn(2, 1),
    UnsignedColumn(2, 1),
    DecimalColumn(4),
    DateTimeColumn(8),
    {ColumnKind::Flag, 14, 1},
    {ColumnKind::Flag, 15, 1},
    TextColumn(ColumnKind::Utf16, 16, 6),
    TextColumn(ColumnKind::EscapedUtf16, 16, 6),
    TextColumn(ColumnKind::Ansi, 22, 6),
    TextColumn(ColumnKind::EscapedAnsi, 22, 6),
    SignedColumn(28, 4),
};
constexpr ReceivedLine kBetween = ReceivedLineOf(kSize, kEveryKind);
constexpr ReceivedLine kAfterEach = ReceivedLineOf(kSize, kEveryKind, Commas::AfterEach);
static_assert(ColumnsFit(kBetween));

// What the layout checks refuse.
constexpr Column kPastTheEnd[] = {SignedColumn(2, 4)};
constexpr Column kOddWidth[] = {SignedColumn(0, 3)};
constexpr Column kShortDecimal[] = {{ColumnKind::Decimal, 0, 2}};
constexpr Column kEmptyText[] = {TextColumn(ColumnKind::Utf16, 0, 0)};
static_assert(!ColumnsFit(ReceivedLineOf(4, kPastTheEnd)));
static_assert(!ColumnsFit(ReceivedLineOf(4, kOddWidth)));
static_assert(!ColumnsFit(ReceivedLineOf(4, kShortDecimal)));
static_assert(!ColumnsFit(ReceivedLineOf(4, kEmptyText)));
constexpr Field kFieldPastTheEnd[] = {IntegerField(1, 2)};
constexpr Field kFieldZero[] = {IntegerField(0, 0)};
static_assert(FieldsFit({4, 1, kFieldPastTheEnd, 0}));
static_assert(!FieldsFit({4, 1, kFieldPastTheEnd, 1}));
static_assert(!FieldsFit({4, 1, kFieldZero, 1}));
static_assert(!FieldsFit({4, 0, kFieldPastTheEnd, 0}));

// Numbers lie low byte first: FE FF is 0xFFFE, which is 65534 unsigned and 65534 - 65536 = -2
// signed.
RecordBytes EveryKind() {
  return RecordBytes(kSize)
      .Bytes(0, "\xFE\xFF")  // -2 or 65534
      .Bytes(2, "\x80")      // -128 or 128
      .I32(4, 1234)
      .Bytes(8, std::string("\x1A\x02\x03\x04\x05\x06", 6))
      .Bytes(14, "\x01\x02")
      .Utf16(16, u"a,b")
      .Bytes(22, "c,d")
      .I32(28, -7);
}

TEST(ReceivedLineColumns, EveryKindOfColumnWithCommasBetweenOrAfterEach) {
  const RecordBytes record = EveryKind();
  // The plain text columns let the comma of "a,b" through, while the escaped ones write it as its
  // hex code 2C. The flag bytes 01 and 02 come out as 1 and 0.
  const std::u16string columns =
      u"-2,65534,-128,128,12.34,2026-02-03 04:05:06,1,0,a,b,a[<2C>]b,c,d,c[<2C>]d,-7";
  EXPECT_EQ(WriteReceivedLine(kBetween, record.Data(), record.Size(), {}), columns);
  EXPECT_EQ(WriteReceivedLine(kAfterEach, record.Data(), record.Size(), {}), columns + u",");
}

}  // namespace
}  // namespace veltrax::records
