// Table 1207: a received line back to its host line.
#include <vector>

#include "records/host_form.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {
namespace {

// Columns of the received line, counted from 1.
constexpr size_t kReceivedColumnCount = 47;
constexpr size_t kFirstExtraDecimalColumn = 8;
constexpr size_t kLastExtraDecimalColumn =
    kFirstExtraDecimalColumn + table1207::kExtraDecimalCount - 1;
constexpr size_t kSecondChoiceColumn = 46;

}  // namespace

std::u16string HostFormOfItemLine(const std::u16string& received, bool plu_name2_off) {
  const std::vector<std::u16string> in = ColumnsOfLine(received);
  if (in.size() < kReceivedColumnCount) return received;
  std::vector<std::u16string> out;
  for (size_t c = 1; c <= in.size(); ++c) {
    const bool extra_decimal = c >= kFirstExtraDecimalColumn && c <= kLastExtraDecimalColumn;
    if ((extra_decimal && !plu_name2_off) || c == kSecondChoiceColumn) continue;
    out.push_back(in[c - 1]);
  }
  return LineOfColumns(out);
}

}  // namespace veltrax::records
