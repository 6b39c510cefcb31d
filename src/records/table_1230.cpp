// Table 1230: the line writer.
#include "records/table_1230.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1230;

std::u16string WriteTable1230Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  // The columns follow the record's own order. ReadAnsiField gets no code page here, whereas
  // WriteColumn passes it the one from the line context, so this call relies on the default.
  return JoinColumns({WriteInteger(r + kRecordNo, 4), EscapedUtf16Column(r + kText1, kText1Size),
                      WriteInteger(r + kValue1, 4), WriteInteger(r + kValue2, 4),
                      ReadAnsiField(r + kEightBitText, kEightBitTextSize)});
}

}  // namespace veltrax::records
