// Item record to the received line of 47 columns. Text fields that may hold
// a comma (Name, Text23, Name2) write it as "[<2C>]" so the column count
// holds; Text2 is written as it stands.
#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/byte_order.h"
#include "records/escape_marks.h"
#include "records/receive_writers.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {
namespace {

using namespace table1207;

class Columns {
 public:
  // Every column but the last is followed by a comma.
  void Add(const std::u16string& text) {
    line_ += text;
    line_ += u',';
  }
  void AddLast(const std::u16string& text) { line_ += text; }
  std::u16string Take() { return std::move(line_); }

 private:
  std::u16string line_;
};

std::u16string Signed32(const uint8_t* record, size_t offset) {
  return WriteInteger(record + offset, 4, true);
}

std::u16string Utf16WithCommaMarks(const uint8_t* record, size_t offset, size_t width) {
  std::u16string text = ReadUtf16Field(record + offset, width);
  ReplaceText(text, kComma, kCommaMark);
  return text;
}

// A choice beyond its range is written as 0.
std::u16string Choice(uint16_t bits, unsigned shift, uint16_t mask, uint16_t max) {
  const uint16_t value = (bits >> shift) & mask;
  return WriteUnsigned(value > max ? 0 : value);
}

}  // namespace

std::u16string WriteItemLine(const uint8_t* data, size_t size, const LineContext& context) {
  const bool plu_name2_off = context.plu_name2_off;
  // The receive worker passes only records of 480 bytes or more; a shorter
  // one is read as zero-filled so no field is read past its end.
  std::array<uint8_t, kItemRecordSize> copy{};
  std::memcpy(copy.data(), data, std::min(size, kItemRecordSize));
  const uint8_t* record = copy.data();

  Columns out;
  out.Add(Signed32(record, kPluNo));
  out.Add(ReadAnsiField(record + kText2, kText2Size, context.code_page));
  out.Add(Signed32(record, kInt3));
  out.Add(Signed32(record, kInt4));
  out.Add(Utf16WithCommaMarks(record, kName, kNameSize));
  out.Add(WriteDecimal(record + kDecimal6));
  out.Add(WriteDecimal(record + kDecimal7));
  for (size_t i = 0; i < kExtraDecimalCount; ++i) {
    // The standard layout has no Decimal8 to Decimal12: its Name2 starts there.
    out.Add(plu_name2_off ? WriteDecimal(record + kDecimal8 + i * kDecimalSize) : u"0");
  }
  for (size_t i = 0; i < kByteCount; ++i) out.Add(WriteInteger(record + kByte13 + i, 1, false));
  out.Add(Signed32(record, kInt20));
  out.Add(Signed32(record, kInt21));
  out.Add(Signed32(record, kInt22));
  out.Add(Utf16WithCommaMarks(record, kText23, kText23Size));
  for (size_t g = 0; g < kGroupCount; ++g) {
    const uint8_t* group = record + kGroup + g * kGroupStride;
    out.Add(WriteFlag(group + kGroupFlagOn));
    out.Add(WriteFlag(group + kGroupFlagOff));
    out.Add(WriteInteger(group + kGroupShort, 2, true));
    out.Add(WriteDateTime(group + kGroupDate, context.today));
  }
  out.Add(Signed32(record, kInt36));
  out.Add(Signed32(record, kInt37));
  out.Add(WriteDateTime(record + kDate38, context.today));
  out.Add(WriteDateTime(record + kDate39, context.today));
  out.Add(WriteDecimal(record + kDecimal40));
  const uint16_t bits = GetU16Le(record + kOptionBits);
  for (unsigned i = 0; i < kOptionFlagCount; ++i) {
    out.Add((bits >> (kFlag41Bit + i)) & 1u ? u"1" : u"0");
  }
  out.Add(Choice(bits, kChoice45Shift, kChoice45Mask, kChoice45Max));
  out.Add(Choice(bits, kChoice46Shift, kChoice46Mask, kChoice46Max));
  out.AddLast(plu_name2_off ? Utf16WithCommaMarks(record, kExtendedName2, kExtendedName2Size)
                            : Utf16WithCommaMarks(record, kStandardName2, kStandardName2Size));
  return out.Take();
}

}  // namespace veltrax::records
