// The table catalog against each table's own module: record sizes from the
// modules' checked layouts, the converter and line writer of each table, the
// receive walk and minimum size, and the delete frames and clear orders byte
// for byte. The expectations are written here, not read from the catalog, so
// a changed catalog line fails a case.
#include "records/table_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/delete_request_list.h"
#include "records/table_1204.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"
#include "records/table_1208.h"
#include "records/table_1209.h"
#include "records/table_1214.h"
#include "records/table_1215.h"
#include "records/table_1216.h"
#include "records/table_1217.h"
#include "records/table_1218.h"
#include "records/table_1230.h"
#include "records/table_1231.h"
#include "records/table_1238.h"
#include "records/table_1992.h"
#include "records/table_1999.h"
#include "support/clock_guard.h"
#include "support/gbk_env.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

using veltrax::testing::GbkEnv;
using veltrax::testing::GbkLineContext;
using veltrax::testing::TempDir;

using PlainWriter = std::u16string (*)(const uint8_t*, size_t);

// What a delete list of the table holds.
struct ExpectedDelete {
  DeleteAdmission admission;
  uint16_t record_size;      // of every order
  uint16_t clear_operation;  // of the one order that clears the table
  uint16_t clear_records;    // records in that order
  bool number_in_record;     // range orders: the number, or a 1 in byte 0
};

struct Expected {
  int32_t table;
  uint16_t record_size;
  Converter convert;
  bool receivable;
  PlainWriter write;  // nullptr: no line
  WalkKind walk;
  uint16_t minimum_size;  // of a received table's records
  ExpectedDelete deletes;
};

constexpr ExpectedDelete kNoDelete{DeleteAdmission::No, 0, 0, 0, true};
constexpr ExpectedDelete ByNumber(DeleteAdmission admission, uint16_t size) {
  return {admission, size, OpDeleteAll, 1, true};
}
constexpr auto kRange = DeleteAdmission::RangeOrAll;
constexpr auto kWhole = DeleteAdmission::AllOnly;
constexpr auto kNumber = WalkKind::RecordNumber;

// The day an invalid received date becomes.
const platform::LocalDateTime kToday = testing::Moment(2026, 12, 22, 0, 0, 0);
const LineContext kFlagOff{false, kToday, &GbkEnv()};
const LineContext kFlagOn{true, kToday, &GbkEnv()};

// A writer that reads the context, told the flag is off; the flag is
// checked on its own below.
template <std::u16string (*Write)(const uint8_t*, size_t, const LineContext&)>
std::u16string FlagOff(const uint8_t* record, size_t size) {
  return Write(record, size, kFlagOff);
}

const Expected kExpected[] = {
    {1204, table1204::kRecordSize, nullptr, true, FlagOff<WriteTable1204Line>, kNumber,
     table1204::kRecordSize, ByNumber(kRange, table1204::kRecordSize)},
    {1207, table1207::kItemRecordSize, ConvertTable1207, true, FlagOff<WriteItemLine>, kNumber,
     table1207::kItemRecordSize, ByNumber(kRange, table1207::kItemRecordSize)},
    {1208, table1208::kRecordSize, ConvertTable1208, true, FlagOff<WriteTable1208Line>, kNumber,
     table1208::kRecordSize, ByNumber(kRange, table1208::kRecordSize)},
    {1209, table1209::kRecordSize, ConvertTable1209, true, WriteTable1209Line, kNumber, 0,
     ByNumber(kRange, table1209::kRecordSize)},
    {1214, table1214::kRecordSize, ConvertTable1214, true, FlagOff<WriteTable1214Line>, kNumber,
     table1214::kRecordSize, ByNumber(kRange, table1214::kRecordSize)},
    {1215, table1215::kRecordSize, nullptr, true, WriteTable1215Line, kNumber,
     table1215::kRecordSize, ByNumber(kRange, table1215::kRecordSize)},
    {1216, table1216::kRecordSize, ConvertTable1216, true, FlagOff<WriteTable1216Line>,
     WalkKind::KeyTriple, table1216::kRecordSize, ByNumber(kWhole, table1216::kRecordSize)},
    {1217, table1217::kRecordSize, nullptr, true, FlagOff<WriteTable1217Line>, kNumber,
     table1217::kRecordSize, kNoDelete},
    {1218, table1218::kRecordSize, nullptr, true, FlagOff<WriteTable1218Line>, kNumber,
     table1218::kRecordSize, kNoDelete},
    {1230, table1230::kRecordSize, nullptr, true, FlagOff<WriteTable1230Line>, kNumber,
     table1230::kRecordSize, kNoDelete},
    {1231, table1231::kRecordSize, nullptr, true, WriteTable1231Line, kNumber,
     table1231::kRecordSize, kNoDelete},
    {1238, table1238::kRecordSize, ConvertTable1238, false, nullptr, kNumber, 0, kNoDelete},
    {1262, 1004, nullptr, false, nullptr, kNumber, 0, ByNumber(kWhole, 1004)},
    {1817, 0, nullptr, false, nullptr, kNumber, 0, {kWhole, 0, OpDeleteAll, 0, true}},
    {1818, 7, nullptr, false, nullptr, kNumber, 0, {kRange, 7, OpClear, 1, false}},
    {1832, 0, nullptr, false, nullptr, kNumber, 0, {kWhole, 0, OpDeleteAll, 0, true}},
    {1837, 0, nullptr, false, nullptr, kNumber, 0, {kWhole, 0, OpDeleteAll, 0, true}},
    {1992, table1992::kRecordSize, nullptr, true, FlagOff<WriteTable1992Line>, WalkKind::Named,
     table1992::kRecordSize, kNoDelete},
    {1999, table1999::kRecordSize, ConvertTable1999, true, nullptr, WalkKind::Blocks, 0, kNoDelete},
};

// One block of a frame file: the sealed frame of count records of size bytes
// (the first carrying the given bytes at its start), zero to 1500 bytes.
std::string Block(int32_t table, uint16_t size, uint16_t operation, uint16_t count,
                  const std::vector<uint8_t>& first_bytes) {
  std::array<uint8_t, kFrameBlockSize> frame{};
  BuildFrameHeader(frame.data(), static_cast<uint16_t>(table), size, operation, count);
  std::copy(first_bytes.begin(), first_bytes.end(), frame.begin() + frame_layout::kPayload);
  EXPECT_TRUE(SealFrame(frame.data()));
  return std::string(frame.begin(), frame.end());
}

std::vector<uint8_t> Number(uint32_t n) {
  std::vector<uint8_t> bytes(4);
  PutU32Le(bytes.data(), n);
  return bytes;
}

// The delete list of the range first..last, or of the whole table for 0..0.
std::string ExpectedList(const Expected& t, uint32_t first, uint32_t last) {
  const ExpectedDelete& d = t.deletes;
  if (first == 0 && last == 0)
    return Block(t.table, d.record_size, d.clear_operation, d.clear_records, {});
  std::string list;
  for (uint32_t n = first; n <= last; ++n) {
    list += Block(t.table, d.record_size, OpDelete, 1,
                  d.number_in_record ? Number(n) : std::vector<uint8_t>{1});
  }
  return list;
}

class TableCatalog : public ::testing::Test {
 protected:
  std::string DeleteList(int32_t table, int32_t from, int32_t to) {
    const std::u16string path = dir_.Path16() + u"delete.tmp";
    const int32_t frames =
        WriteDeleteRequestList(platform::SystemEnv(), path, table, from, to).frames;
    std::string file = dir_.Read("delete.tmp");
    EXPECT_EQ(frames, static_cast<int32_t>(file.size() / kFrameBlockSize));
    return file;
  }

  TempDir dir_;
};

TEST_F(TableCatalog, EveryEntryHasItsExpectationAndNoOtherTableIsKnown) {
  std::set<int32_t> listed;
  for (const TableInfo& t : AllTables()) listed.insert(t.data_type);
  std::set<int32_t> expected;
  for (const Expected& t : kExpected) expected.insert(t.table);
  EXPECT_EQ(listed, expected);
  for (int32_t unknown : {0, -1, 1205, 1239, 1998, 3331}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(FindTable(unknown), nullptr);
    EXPECT_EQ(FindConverter(unknown), nullptr);
    EXPECT_FALSE(IsReceivable(unknown));
    EXPECT_EQ(DeleteAdmissionOf(unknown), DeleteAdmission::No);
  }
}

TEST_F(TableCatalog, SizesConvertersAndReceiveFactsMatchTheModules) {
  // A record of changing bytes reads differently under every layout.
  std::vector<uint8_t> record(kFrameBlockSize);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(33 + i % 90);
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.table);
    const TableInfo* t = FindTable(e.table);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->record_size, e.record_size);
    EXPECT_EQ(t->convert, e.convert);
    EXPECT_EQ(FindConverter(e.table), e.convert);
    EXPECT_EQ(t->receivable, e.receivable);
    EXPECT_EQ(IsReceivable(e.table), e.receivable);
    EXPECT_EQ(t->walk, e.walk);
    if (e.receivable) {
      EXPECT_EQ(MinimumReceiveSize(*t), e.minimum_size);
    }
    ASSERT_EQ(t->write_line != nullptr, e.write != nullptr);
    if (e.write != nullptr) {
      // Full records, and one cut short, which the writer reads zero-filled.
      for (size_t size : {size_t{e.record_size}, size_t{8}}) {
        EXPECT_EQ(t->write_line(record.data(), size, kFlagOff), e.write(record.data(), size))
            << size;
      }
    }
  }
  // Only the item writer reads the flag.
  const TableInfo* items = FindTable(1207);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->write_line(record.data(), 480, kFlagOn),
            WriteItemLine(record.data(), 480, kFlagOn));
  EXPECT_NE(items->write_line(record.data(), 480, kFlagOn),
            items->write_line(record.data(), 480, kFlagOff));
}

TEST_F(TableCatalog, DeleteListsMatchByteForByte) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.table);
    EXPECT_EQ(DeleteAdmissionOf(e.table), e.deletes.admission);
    if (e.deletes.admission == DeleteAdmission::No) {
      EXPECT_EQ(
          WriteDeleteRequestList(platform::SystemEnv(), dir_.Path16() + u"none.tmp", e.table, 0, 0)
              .frames,
          -1);
      continue;
    }
    EXPECT_EQ(DeleteList(e.table, 0, 0), ExpectedList(e, 0, 0)) << "clear order";
    // The job start refuses a range for a table deleted whole only; the
    // list is checked for every table that has range orders.
    if (e.deletes.admission == DeleteAdmission::RangeOrAll) {
      EXPECT_EQ(DeleteList(e.table, 7, 9), ExpectedList(e, 7, 9)) << "range orders";
    }
  }
}

// Only the text tables have a prebuilt form; the clock table needs no host
// file, and the table sent from a binary file is received in blocks.
TEST(TableCatalogSources, TheClockAndTheBinaryFileAreTheOnlySendsNotFromText) {
  for (const TableInfo& t : AllTables()) {
    if (t.convert == nullptr) continue;
    SCOPED_TRACE(t.data_type);
    const SendSource expected = t.data_type == 1238   ? SendSource::Clock
                                : t.data_type == 1999 ? SendSource::BinaryFile
                                                      : SendSource::TextFile;
    EXPECT_EQ(t.source, expected);
  }
  EXPECT_EQ(ClockTable(), 1238);
  EXPECT_TRUE(CountsBlocks(1999));
  for (int32_t table : {1207, 1238, 1216, 1992, 0}) EXPECT_FALSE(CountsBlocks(table)) << table;
}

// A sync sends a text file's records, reads them back by the same key and
// deletes the ones the file lost: by number for the numbered tables, as a
// whole table for the keyed one.
TEST(TableCatalogSync, SyncedTablesAreSentReceivedAndDeletedByTheirKey) {
  std::map<int32_t, SyncKey> synced;
  for (const TableInfo& t : AllTables()) {
    SCOPED_TRACE(t.data_type);
    if (t.sync_key == SyncKey::None) continue;
    synced[t.data_type] = t.sync_key;
    EXPECT_NE(t.convert, nullptr);
    EXPECT_EQ(t.source, SendSource::TextFile);
    EXPECT_TRUE(t.receivable);
    EXPECT_NE(t.host_form, nullptr);
    if (t.sync_key == SyncKey::Number) {
      EXPECT_EQ(t.walk, WalkKind::RecordNumber);
      EXPECT_EQ(t.delete_admission, DeleteAdmission::RangeOrAll);
    } else {
      EXPECT_EQ(t.walk, WalkKind::KeyTriple);
      EXPECT_EQ(t.delete_admission, DeleteAdmission::AllOnly);
    }
  }
  const std::map<int32_t, SyncKey> expected = {{1207, SyncKey::Number},
                                               {1208, SyncKey::Number},
                                               {1209, SyncKey::Number},
                                               {1214, SyncKey::Number},
                                               {1216, SyncKey::KeyTriple}};
  EXPECT_EQ(synced, expected);
  for (const TableInfo& t : AllTables()) {
    EXPECT_EQ(t.host_form != nullptr, t.sync_key != SyncKey::None) << t.data_type;
  }
}

}  // namespace
}  // namespace veltrax::records
