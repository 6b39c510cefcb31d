// Table 1204: the line writer.
#include "records/table_1204.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1204;

// Takes three columns from fixed offsets and joins them into one line; the two bytes at offset 50
// are left out. Unsigned reading turns FF FF FF FF into 4294967295, not -1.
std::u16string WriteTable1204Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  return JoinColumns({WriteInteger(r + kRecordNo, 4, false),
                      EscapedAnsiColumn(r + kEightBitText, kEightBitTextSize),
                      EscapedUtf16Column(r + kText1, kText1Size)});
}

}  // namespace veltrax::records
