// Every receivable table and its line writer. A table module adds its line
// here; nothing registers itself, so no writer can be left out of a link.
#include "records/receive_writer_list.h"

#include "records/table_1204.h"
#include "records/table_1207.h"
#include "records/table_1208.h"
#include "records/table_1209.h"
#include "records/table_1214.h"
#include "records/table_1215.h"
#include "records/table_1216.h"
#include "records/table_1217.h"
#include "records/table_1218.h"
#include "records/table_1230.h"
#include "records/table_1231.h"
#include "records/table_1992.h"

namespace veltrax::records {
namespace {

// Only the item table's writer reads PluName2Off.
template <std::u16string (*Write)(const uint8_t*, size_t)>
ListedLineWriter Listed(int32_t data_type) {
  return {data_type, [](const uint8_t* record, size_t size, bool) { return Write(record, size); }};
}

}  // namespace

std::vector<ListedLineWriter> ListedLineWriters() {
  return {
      Listed<WriteTable1204Line>(table1204::kDataType),
      {1207, WriteItemLine},
      Listed<WriteTable1208Line>(1208),
      Listed<WriteTable1209Line>(1209),
      Listed<WriteTable1214Line>(1214),
      Listed<WriteTable1215Line>(table1215::kDataType),
      Listed<WriteTable1216Line>(1216),
      Listed<WriteTable1217Line>(table1217::kDataType),
      Listed<WriteTable1218Line>(table1218::kDataType),
      Listed<WriteTable1230Line>(table1230::kDataType),
      Listed<WriteTable1231Line>(table1231::kDataType),
      Listed<WriteTable1992Line>(table1992::kDataType),
  };
}

}  // namespace veltrax::records
