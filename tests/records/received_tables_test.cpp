// The received-only tables as the receive worker finds them: each code with
// its own writer and a minimum size equal to its record size.
#include <gtest/gtest.h>

#include <string>

#include "records/receive_registry.h"
#include "records/table_1204.h"
#include "records/table_1215.h"
#include "records/table_1217.h"
#include "records/table_1218.h"
#include "records/table_1230.h"
#include "records/table_1231.h"
#include "records/table_1992.h"
#include "support/record_bytes.h"
#include "workers/recv_walk.h"

namespace veltrax::records {
namespace {

using veltrax::testing::RecordBytes;

TEST(ReceivedTables, EachCodeFindsItsOwnWriterAndMinimum) {
  const struct {
    int32_t table;
    uint16_t record_size;
    std::u16string (*write)(const uint8_t*, size_t);
  } tables[] = {
      {table1204::kDataType, table1204::kRecordSize, WriteTable1204Line},
      {table1215::kDataType, table1215::kRecordSize, WriteTable1215Line},
      {table1217::kDataType, table1217::kRecordSize, WriteTable1217Line},
      {table1218::kDataType, table1218::kRecordSize, WriteTable1218Line},
      {table1230::kDataType, table1230::kRecordSize, WriteTable1230Line},
      {table1231::kDataType, table1231::kRecordSize, WriteTable1231Line},
      {table1992::kDataType, table1992::kRecordSize, WriteTable1992Line},
  };
  // One record of bytes 1, 2, 3, ... reads differently under every layout.
  RecordBytes record(260);
  for (size_t i = 0; i < record.Size(); ++i) record.Bytes(i, std::string(1, char(33 + i % 90)));
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    const ReceiveTable found = LookupReceiveTable(t.table);
    ASSERT_TRUE(found.Writer);
    EXPECT_EQ(found.Writer(record.Data(), t.record_size, false),
              t.write(record.Data(), t.record_size));
    EXPECT_EQ(MinimumReceiveRecordSize(t.table), t.record_size);
  }
}

}  // namespace
}  // namespace veltrax::records
