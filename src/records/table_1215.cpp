// Table 1215: the line writer and its fixed-point column.
#include "records/table_1215.h"

#include "protocol/byte_order.h"
#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {
namespace {

using namespace table1215;

inline constexpr int64_t kScale = 10000;
inline constexpr size_t kFractionDigits = 4;

}  // namespace

std::u16string WriteScaledValue(int32_t value) {
  // Widened first: the magnitude of the lowest int32 does not fit 32 bits.
  const int64_t wide = value;
  const uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide);
  std::u16string text = wide < 0 ? u"-" : u"";
  text += WriteUnsigned(magnitude / kScale);
  text += u'.';
  const std::u16string fraction = WriteUnsigned(magnitude % kScale);
  text.append(kFractionDigits - fraction.size(), u'0');
  text += fraction;
  return text;
}

std::u16string WriteTable1215Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  return JoinColumns(
      {WriteInteger(r + kRecordNo, 4), WriteScaledValue(GetI32Le(r + kScaledValue))});
}

}  // namespace veltrax::records
