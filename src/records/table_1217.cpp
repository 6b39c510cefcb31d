// Table 1217: the line writer.
#include "records/table_1217.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1217;

// The offsets are fixed and reach byte 31 whatever size is, so both integers and the text are read
// through the FullRecord, not from record itself.
std::u16string WriteTable1217Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  return JoinColumns({WriteInteger(r + kRecordNo, 4), WriteInteger(r + kValue1, 4),
                      EscapedUtf16Column(r + kText1, kText1Size)});
}

}  // namespace veltrax::records
