// Table 1208: a received line back to its host line; the rest of the table
// is data (records/table_1208.h).
#include "records/table_1208.h"

#include <vector>

#include "records/host_form.h"

namespace veltrax::records {
namespace {

using namespace table1208;

// Received: the head fields, the two short texts, then the entries.
constexpr size_t kHeadColumns = kFirstEntryField - 1;
constexpr size_t kShortTexts = 2;
constexpr size_t kFirstEntryColumn = kHeadColumns + kShortTexts;
static_assert(kFirstEntryColumn + kFieldsPerEntry * kEntryCount == kReceivedColumns);

}  // namespace

std::u16string HostFormOfTable1208Line(const std::u16string& received, bool) {
  std::vector<std::u16string> in = ColumnsOfLine(received);
  if (!in.empty() && in.back().empty()) in.pop_back();  // the comma behind the last column
  if (in.size() < kReceivedColumns) return received;
  std::vector<std::u16string> out(in.begin(), in.begin() + kHeadColumns);
  out.insert(out.end(), in.begin() + kFirstEntryColumn, in.begin() + kReceivedColumns);
  out.insert(out.end(), in.begin() + kHeadColumns, in.begin() + kFirstEntryColumn);
  return LineOfColumns(out);
}

}  // namespace veltrax::records
