// The table catalog: one line per table code. The sizes come from each
// table's own module, where its layout is written and checked.
#include "records/table_catalog.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "protocol/frame_codes.h"
#include "records/host_form.h"
#include "records/received_line.h"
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

namespace veltrax::records {
namespace {

// Tables that are only ever deleted, and so have no module: the size of
// their delete orders is all the system knows of them.
constexpr uint16_t kTable1262RecordSize = 1004;
constexpr uint16_t kTable1818RecordSize = 7;

// Every writer's line is kept on one line: a line break or a broken
// surrogate in a record's text never reaches the host's file.
template <std::u16string (*Write)(const uint8_t*, size_t)>
std::u16string OneLine(const uint8_t* record, size_t size, const LineContext&) {
  return KeepOnOneLine(Write(record, size));
}
// The writers that read the context (the day, the flag, the code page).
template <std::u16string (*Write)(const uint8_t*, size_t, const LineContext&)>
std::u16string OneLine(const uint8_t* record, size_t size, const LineContext& context) {
  return KeepOnOneLine(Write(record, size, context));
}

constexpr WalkKind kByNumber = WalkKind::RecordNumber;
constexpr DeleteAdmission kNoDelete = DeleteAdmission::No;
constexpr DeleteAdmission kRangeOrAll = DeleteAdmission::RangeOrAll;
constexpr DeleteAdmission kAllOnly = DeleteAdmission::AllOnly;
constexpr SendSource kText = SendSource::TextFile;

// A range order per number and one OpDeleteAll order of one zero record.
constexpr DeleteOrders kNumbered{OpDeleteAll, 1, true};
// Tables without a fixed record size are cleared by an order with no record.
constexpr DeleteOrders kClearWithoutRecord{OpDeleteAll, 0, true};
constexpr DeleteOrders kNoOrders{};
constexpr ReceivedSize kWhole = ReceivedSize::Whole;
constexpr ReceivedSize kAnySize = ReceivedSize::Any;

// clang-format off
constexpr TableInfo kCatalog[] = {
  // code  record size             converter          receive  line writer                   walk                received size           delete       delete orders  [whole-table last, send source, sync key, host form]
  {1204, table1204::kRecordSize,       nullptr,          true,  OneLine<WriteTable1204Line>, kByNumber,          kWhole,                 kRangeOrAll, kNumbered, UINT32_MAX},
  {1207, table1207::kItemRecordSize,   ConvertTable1207, true,  OneLine<WriteItemLine>,      kByNumber,          kWhole,                 kRangeOrAll, kNumbered, kWholeTableLast, kText, SyncKey::Number, HostFormOfItemLine},
  {1208, table1208::kRecordSize,       ConvertTable1208, true,  OneLine<WriteTable1208Line>, kByNumber,          kWhole,                 kRangeOrAll, kNumbered, kWholeTableLast, kText, SyncKey::Number, HostFormOfTable1208Line},
  // The long texts arrive in any size: the text is what lies behind the number.
  {1209, table1209::kRecordSize,       ConvertTable1209, true,  OneLine<WriteTable1209Line>, kByNumber,          kAnySize,               kRangeOrAll, kNumbered, kWholeTableLast, kText, SyncKey::Number, HostFormOfTable1209Line},
  {1214, table1214::kRecordSize,       ConvertTable1214, true,  OneLine<WriteTable1214Line>, kByNumber,          kWhole,                 kRangeOrAll, kNumbered, kWholeTableLast, kText, SyncKey::Number, SameLineAsHostLine},
  {1215, table1215::kRecordSize,       nullptr,          true,  OneLine<WriteTable1215Line>, kByNumber,          kWhole,                 kRangeOrAll, kNumbered},
  // The keyed table is cleared with an all-zero key record.
  {1216, table1216::kRecordSize,       ConvertTable1216, true,  OneLine<WriteTable1216Line>, WalkKind::KeyTriple, kWhole,                 kAllOnly,   kNumbered, kWholeTableLast, kText, SyncKey::KeyTriple, HostFormOfTable1216Line},
  {1217, table1217::kRecordSize,       nullptr,          true,  OneLine<WriteTable1217Line>, kByNumber,          kWhole,                 kNoDelete,   kNoOrders},
  {1218, table1218::kRecordSize,       nullptr,          true,  OneLine<WriteTable1218Line>, kByNumber,          kWhole,                 kNoDelete,   kNoOrders},
  {1230, table1230::kRecordSize,       nullptr,          true,  OneLine<WriteTable1230Line>, kByNumber,          kWhole,                 kNoDelete,   kNoOrders},
  {1231, table1231::kRecordSize,       nullptr,          true,  OneLine<WriteTable1231Line>, kByNumber,          kWhole,                 kNoDelete,   kNoOrders},
  {1238, table1238::kRecordSize,       ConvertTable1238, false, nullptr,                     kByNumber,          kWhole,                 kNoDelete,   kNoOrders, kWholeTableLast, SendSource::Clock},
  {1262, kTable1262RecordSize,         nullptr,          false, nullptr,                     kByNumber,          kWhole,                 kAllOnly,    kNumbered},
  {1817, 0,                            nullptr,          false, nullptr,                     kByNumber,          kWhole,                 kAllOnly,    kClearWithoutRecord},
  // Its range orders carry a 1 in their first byte, and OpClear clears it.
  {1818, kTable1818RecordSize,         nullptr,          false, nullptr,                     kByNumber,          kWhole,                 kRangeOrAll, {OpClear, 1, false}},
  {1832, 0,                            nullptr,          false, nullptr,                     kByNumber,          kWhole,                 kAllOnly,    kClearWithoutRecord},
  {1837, 0,                            nullptr,          false, nullptr,                     kByNumber,          kWhole,                 kAllOnly,    kClearWithoutRecord},
  {1992, table1992::kRecordSize,       nullptr,          true,  OneLine<WriteTable1992Line>,   WalkKind::Named,    kWhole,                 kNoDelete,   kNoOrders},
  // Blocks are raw bytes (no line), taken in any size.
  {1999, table1999::kRecordSize,       ConvertTable1999, true,  nullptr,                     WalkKind::Blocks,   kAnySize,               kNoDelete,   kNoOrders, kWholeTableLast, SendSource::BinaryFile},
};
// clang-format on

constexpr bool InCodeOrder() {
  for (size_t i = 1; i < std::size(kCatalog); ++i) {
    if (kCatalog[i - 1].data_type >= kCatalog[i].data_type) return false;
  }
  return true;
}
static_assert(InCodeOrder(), "one entry per table code, in code order");

}  // namespace

const TableInfo* FindTable(int32_t data_type) {
  const TableInfo* end = std::end(kCatalog);
  const TableInfo* it =
      std::lower_bound(std::begin(kCatalog), end, data_type,
                       [](const TableInfo& t, int32_t code) { return t.data_type < code; });
  return it != end && it->data_type == data_type ? it : nullptr;
}

TableList AllTables() { return {std::begin(kCatalog), std::end(kCatalog)}; }

Converter FindConverter(int32_t data_type) {
  const TableInfo* table = FindTable(data_type);
  return table == nullptr ? nullptr : table->convert;
}

bool IsReceivable(int32_t data_type) {
  const TableInfo* table = FindTable(data_type);
  return table != nullptr && table->receivable;
}

uint16_t MinimumReceiveSize(const TableInfo& table) {
  return table.received_size == ReceivedSize::Any ? 0 : table.record_size;
}

uint32_t WholeTableLastOf(int32_t data_type) {
  const TableInfo* table = FindTable(data_type);
  return table == nullptr ? kWholeTableLast : table->whole_table_last;
}

DeleteAdmission DeleteAdmissionOf(int32_t data_type) {
  const TableInfo* table = FindTable(data_type);
  return table == nullptr ? DeleteAdmission::No : table->delete_admission;
}

bool CountsBlocks(int32_t data_type) {
  const TableInfo* table = FindTable(data_type);
  return table != nullptr && table->walk == WalkKind::Blocks;
}

int32_t ClockTable() {
  for (const TableInfo& t : kCatalog) {
    if (t.convert != nullptr && t.source == SendSource::Clock) return t.data_type;
  }
  return 0;
}

}  // namespace veltrax::records
