#include "records/delete_request_list.h"

#include <array>
#include <cstddef>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "records/frame_packing.h"

namespace veltrax::records {
namespace {

constexpr int32_t kListFailed = -1;

struct DeleteOrders {
  uint16_t RecordSize;      // of the range order and of the clear order
  uint16_t ClearOperation;  // the operation that clears the table
  uint16_t ClearRecords;    // records in the clear order: 1, or 0 for none
  bool NumberInRecord;      // range orders carry the number in bytes 0..3
};

// 1818's range orders carry a 1 in their first byte instead of the number.
constexpr size_t kTable1818Mark = 0;

bool OrdersOf(int32_t data_type, DeleteOrders& orders) {
  switch (data_type) {
    case 1204:
      orders = {52, OpDeleteAll, 1, true};
      return true;
    case 1207:
      orders = {480, OpDeleteAll, 1, true};
      return true;
    case 1208:
      orders = {868, OpDeleteAll, 1, true};
      return true;
    case 1209:
      orders = {1004, OpDeleteAll, 1, true};
      return true;
    case 1214:
      orders = {1012, OpDeleteAll, 1, true};
      return true;
    case 1215:
      orders = {8, OpDeleteAll, 1, true};
      return true;
    case 1262:
      orders = {1004, OpDeleteAll, 1, true};
      return true;
    case 1818:
      orders = {7, OpClear, 1, false};
      return true;
    // The keyed table is cleared with an all-zero key record; the tables
    // without a fixed record size are cleared by an order with no record.
    case 1216:
      orders = {112, OpDeleteAll, 1, true};
      return true;
    case 1817:
    case 1832:
    case 1837:
      orders = {0, OpDeleteAll, 0, true};
      return true;
    default:
      return false;
  }
}

}  // namespace

DeleteAdmission DeleteAdmissionOf(int32_t data_type) {
  switch (data_type) {
    case 1204:
    case 1207:
    case 1208:
    case 1209:
    case 1214:
    case 1215:
    case 1818:
      return DeleteAdmission::RangeOrAll;
    case 1216:
    case 1262:
    case 1817:
    case 1832:
    case 1837:
      return DeleteAdmission::AllOnly;
    default:
      return DeleteAdmission::No;
  }
}

int32_t WriteDeleteRequestList(const std::u16string& frame_path, int32_t data_type, int32_t from_no,
                               int32_t to_no) {
  DeleteOrders orders{};
  if (!OrdersOf(data_type, orders)) return kListFailed;
  FrameFileWriter writer;
  if (!writer.Create(frame_path)) return kListFailed;
  std::array<uint8_t, kRecordBufferSize> record{};
  const uint16_t command = static_cast<uint16_t>(data_type);

  if (from_no == 0 && to_no == 0) {
    writer.WriteRecords(command, orders.RecordSize, orders.ClearOperation, record.data(),
                        orders.ClearRecords);
  } else {
    // The range is walked as unsigned numbers, so -1 stands for 4294967295;
    // the walk stops after to_no without wrapping past it.
    const uint32_t last = static_cast<uint32_t>(to_no);
    for (uint32_t n = static_cast<uint32_t>(from_no); n <= last; ++n) {
      if (n != 0) {
        if (orders.NumberInRecord) {
          PutU32Le(record.data(), n);
        } else {
          record[kTable1818Mark] = 1;
        }
        if (!writer.WriteRecords(command, orders.RecordSize, OpDelete, record.data(), 1)) break;
      }
      if (n == last) break;
    }
  }
  const int32_t frames = writer.Finish();
  return frames < 0 ? kListFailed : frames;
}

}  // namespace veltrax::records
