// The received-only tables and the line writer of each. A table module adds
// its line here.
#include "records/receive_writer_list.h"

#include "records/table_1204.h"
#include "records/table_1215.h"
#include "records/table_1217.h"
#include "records/table_1218.h"
#include "records/table_1230.h"
#include "records/table_1231.h"
#include "records/table_1992.h"

namespace veltrax::records {
namespace {

// The writers of these tables do not read PluName2Off.
template <std::u16string (*Write)(const uint8_t*, size_t)>
ListedLineWriter Listed(int32_t data_type) {
  return {data_type, [](const uint8_t* record, size_t size, bool) { return Write(record, size); }};
}

}  // namespace

std::vector<ListedLineWriter> ListedLineWriters() {
  return {
      Listed<WriteTable1204Line>(table1204::kDataType),
      Listed<WriteTable1215Line>(table1215::kDataType),
      Listed<WriteTable1217Line>(table1217::kDataType),
      Listed<WriteTable1218Line>(table1218::kDataType),
      Listed<WriteTable1230Line>(table1230::kDataType),
      Listed<WriteTable1231Line>(table1231::kDataType),
      Listed<WriteTable1992Line>(table1992::kDataType),
  };
}

}  // namespace veltrax::records
