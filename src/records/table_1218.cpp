// Table 1218: the line writer.
#include "records/table_1218.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1218;

std::u16string WriteTable1218Line(const uint8_t* record, size_t size) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  // The false makes kValue4 unsigned, so a byte of 200 is written as "200" and not "-56". The
  // columns jump from offset 16 to 20 because bytes 17 to 19 carry no defined value.
  return JoinColumns({WriteInteger(r + kRecordNo, 4), WriteInteger(r + kValue1, 4),
                      WriteInteger(r + kValue2, 4), WriteInteger(r + kValue3, 4),
                      WriteInteger(r + kValue4, 1, false), WriteInteger(r + kValue5, 4),
                      EscapedUtf16Column(r + kText1, kText1Size)});
}

}  // namespace veltrax::records
