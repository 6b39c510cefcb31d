// Table 1992: the line writer.
#include "records/table_1992.h"

#include "records/receive_writers.h"
#include "records/received_columns.h"

namespace veltrax::records {

using namespace table1992;

std::u16string WriteTable1992Line(const uint8_t* record, size_t size,
                                  const platform::LocalDateTime& today) {
  const FullRecord full(record, size, kRecordSize);
  const uint8_t* r = full.Data();
  // Line order differs from record order: the value at offset 68 leads and the key at offset 0
  // comes third. The last byte is signed, so 0xFF is written as "-1". The unused stretches are
  // skipped.
  return JoinColumns({WriteInteger(r + kValue1, 4), EscapedUtf16Column(r + kText1, kText1Size),
                      ReadAnsiField(r + kKeyText, kKeyTextSize),
                      WriteDateTime(r + kDateTime, today), WriteDecimal(r + kDecimal1),
                      WriteDecimal(r + kDecimal2), WriteInteger(r + kSignedByte, 1)});
}

}  // namespace veltrax::records
