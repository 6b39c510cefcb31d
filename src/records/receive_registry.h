// Per-table hooks of the receive worker, keyed by table code (DataType): the
// smallest record the table accepts and the line writer that turns one
// received record into one text line. Table modules register their writers;
// the receive worker registers the minimum sizes. Any thread may register or
// look up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace veltrax::records {

// One received record (RecordSize bytes, all of which arrived) to one line
// without its line end. plu_name2_off is the job's PluName2Off flag.
using LineWriter =
    std::function<std::u16string(const uint8_t* record, size_t size, bool plu_name2_off)>;

struct ReceiveTable {
  uint16_t MinimumRecordSize = 0;  // 0: any size is accepted
  LineWriter Writer;               // empty: the table's records give no line
};

// Both return what was registered before, so a test can put it back.
LineWriter RegisterLineWriter(int32_t data_type, LineWriter writer);
uint16_t RegisterMinimumRecordSize(int32_t data_type, uint16_t minimum);

// A copy of the table's hooks; a table nobody registered has neither.
ReceiveTable LookupReceiveTable(int32_t data_type);

}  // namespace veltrax::records
