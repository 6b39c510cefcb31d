// What the system knows about each table, one entry per table code: its
// record size, whether it is sent from a host file, received or deleted, its
// converter and line writer, its delete orders and how a receive walks it.
// Every other module reads these facts here; a new table is its own module
// plus one line of records/table_catalog.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/local_date_time.h"
#include "records/converter.h"
#include "records/line_context.h"

namespace veltrax::records {

// One received record (size bytes, all of which arrived) to one line without
// its line end. Any thread; no state.
using LineWriter = std::u16string (*)(const uint8_t* record, size_t size,
                                      const LineContext& context);

// One received line (no line end) back to the host data line (no line end)
// that a send turns into the same record: the inverse of the table's
// converter for the lines of its writer. plu_name2_off as the converter's
// input has it. Any thread; no state.
using HostForm = std::u16string (*)(const std::u16string& received, bool plu_name2_off);

// How a receive asks for the table: by record number, by table 1216's
// three-part key, by the key text of the record before (1992), or by block
// number (1999).
enum class WalkKind { RecordNumber, KeyTriple, Named, Blocks };

enum class DeleteAdmission {
  No,          // the table is never deleted
  RangeOrAll,  // a range of numbers, or the whole table
  AllOnly,     // only the whole table
};

// The frames of a delete list. Each order's record is one of the table's
// records (TableInfo::record_size bytes), zero but for what names it.
struct DeleteOrders {
  uint16_t clear_operation = 0;  // the operation that clears the whole table
  uint16_t clear_records = 0;    // records in the clear order: 1, or 0 for none
  bool number_in_record = true;  // range orders carry the number in bytes 0..3;
                                 // otherwise a 1 in their first byte
};

// How big a record a receive's reply must carry: the table's whole record,
// or any size (the long texts and the blocks, which a scale may send without
// the zeros at their end).
enum class ReceivedSize { Whole, Any };

// The last number a receive of the whole table (FromNo and ToNo both 0)
// asks for: far above any record number a scale holds, and every 32-bit
// number for the tables numbered so (1204).
inline constexpr uint32_t kWholeTableLast = 99999999;

// Where a sent table's frames come from. Only text tables can also be sent
// as a prebuilt frame file (DataFormat 1); the others are always converted.
enum class SendSource {
  TextFile,    // a host data file of text lines
  BinaryFile,  // a host file of raw bytes, cut into blocks (1999)
  Clock,       // the current local time, no host file at all (1238)
};

// How a sync tells one sent record of a table from another: by its number
// (the record's first four bytes), by table 1216's three-part key (its
// first twelve bytes), or not at all: a sync never takes the table.
enum class SyncKey { None, Number, KeyTriple };

struct TableInfo {
  int32_t data_type = 0;
  // The record on the scale (0: none fixed): what a reply to a receive
  // carries and each delete order holds.
  uint16_t record_size = 0;
  Converter convert = nullptr;      // nullptr: not sent from a host text file
  bool receivable = false;          // a receive job may ask for it
  LineWriter write_line = nullptr;  // nullptr: its records give no line
  WalkKind walk = WalkKind::RecordNumber;
  ReceivedSize received_size = ReceivedSize::Whole;
  DeleteAdmission delete_admission = DeleteAdmission::No;
  DeleteOrders orders{};
  uint32_t whole_table_last = kWholeTableLast;
  SendSource source = SendSource::TextFile;  // read only for a table with convert
  SyncKey sync_key = SyncKey::None;
  // Its received lines written back as host data lines that a send turns
  // into the same records; nullptr: they cannot be.
  HostForm host_form = nullptr;
};

// The entry of a table code, or nullptr for a table the system does not
// know. The entries never change; any thread.
const TableInfo* FindTable(int32_t data_type);

// Every entry, in table code order.
struct TableList {
  const TableInfo* first;
  const TableInfo* past_last;
  const TableInfo* begin() const { return first; }
  const TableInfo* end() const { return past_last; }
};
TableList AllTables();

// The smallest record a reply to a receive of the table may carry (0: any).
uint16_t MinimumReceiveSize(const TableInfo& table);

// Shorthands over FindTable: false, nullptr or No for an unknown table.
Converter FindConverter(int32_t data_type);
bool IsReceivable(int32_t data_type);
uint32_t WholeTableLastOf(int32_t data_type);  // kWholeTableLast for an unknown table
DeleteAdmission DeleteAdmissionOf(int32_t data_type);
// The receive of the table counts 1024-byte blocks rather than records.
bool CountsBlocks(int32_t data_type);
// The code of the table made from the clock (0 when there is none).
int32_t ClockTable();

}  // namespace veltrax::records
