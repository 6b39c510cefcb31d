#include "records/delete_request_list.h"

#include <array>
#include <cstddef>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "records/frame_packing.h"
#include "records/table_catalog.h"

namespace veltrax::records {
namespace {

constexpr int32_t kListFailed = -1;

// Range orders of a table that takes no number in them (1818) carry a 1 in
// their first byte instead.
constexpr size_t kNumberMark = 0;

}  // namespace

// Counts in 64 bits, as the full range 0 to 4294967295 holds one number more than 32 bits can. The
// range 0 to 5 gives 5, and 5 to 3 gives 0.
uint64_t DeleteOrderCount(int32_t from_no, int32_t to_no) {
  const uint32_t first = static_cast<uint32_t>(from_no);
  const uint32_t last = static_cast<uint32_t>(to_no);
  if (first > last) return 0;
  const uint64_t numbers = static_cast<uint64_t>(last) - first + 1;
  return first == 0 ? numbers - 1 : numbers;
}

FrameFileResult WriteDeleteRequestList(platform::Env& env, const std::u16string& frame_path,
                                       int32_t data_type, int32_t from_no, int32_t to_no) {
  const TableInfo* table = FindTable(data_type);
  if (table == nullptr || table->delete_admission == DeleteAdmission::No) {
    return FrameFileResult{kListFailed, 0};
  }
  if (DeleteOrderCount(from_no, to_no) > kMaxDeleteOrders) return FrameFileResult{kListFailed, 0};
  const DeleteOrders& orders = table->orders;
  FrameFileWriter writer(env);
  if (!writer.Create(frame_path)) return FrameFileResult{kListFailed, writer.Finish().error};
  std::array<uint8_t, kRecordBufferSize> record{};
  const uint16_t command = static_cast<uint16_t>(data_type);

  if (from_no == 0 && to_no == 0) {
    writer.WriteRecords(command, table->record_size, orders.clear_operation, record.data(),
                        orders.clear_records);
  } else {
    // The range is walked as unsigned numbers, so -1 stands for 4294967295;
    // the walk stops after to_no without wrapping past it.
    const uint32_t last = static_cast<uint32_t>(to_no);
    for (uint32_t n = static_cast<uint32_t>(from_no); n <= last; ++n) {
      if (n != 0) {
        if (orders.number_in_record) {
          PutU32Le(record.data(), n);
        } else {
          record[kNumberMark] = 1;
        }
        if (!writer.WriteRecords(command, table->record_size, OpDelete, record.data(), 1)) break;
      }
      if (n == last) break;
    }
  }
  const FrameFileResult frames = writer.Finish();
  return frames.frames < 0 ? FrameFileResult{kListFailed, frames.error} : frames;
}

}  // namespace veltrax::records
