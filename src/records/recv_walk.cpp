// Request and reply rules of each received table.
#include "records/recv_walk.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

// Table 1216 keys walk (first, second, third) from (0,1,1): the third up to
// 11, the second up to 7, the first 0 then 1. After the last key the number
// jumps past the default bound, and the walk ends after that record whatever
// bound the caller gave.
inline constexpr uint32_t kThirdKeyLimit = 11;
inline constexpr uint32_t kSecondKeyLimit = 7;
inline constexpr uint32_t kPastLastKey = 999999999;
inline constexpr size_t kKeySize = 12;

// Table 1992 is asked for by the first 30 bytes of the record before.
inline constexpr size_t kNameSize = 30;
inline constexpr uint16_t kNamedRequestSize = 140;
inline constexpr uint16_t kNumberRequestSize = 4;

// A field of a received record; bytes that did not arrive count as zero.
uint32_t NumberAt(const uint8_t* record, size_t size, size_t offset) {
  uint8_t bytes[4] = {};
  for (size_t i = 0; i < 4 && offset + i < size; ++i) bytes[i] = record[offset + i];
  return GetU32Le(bytes);
}

std::string TrimmedName(const uint8_t* record, size_t size) {
  size_t end = std::min(size, kNameSize);
  size_t begin = 0;
  while (begin < end && record[begin] <= 32) ++begin;
  while (end > begin && record[end - 1] <= 32) --end;
  return std::string(reinterpret_cast<const char*>(record) + begin, end - begin);
}

// A table the catalog does not know is walked by record number, to the
// default bound.
WalkKind WalkOf(const records::TableInfo* table) {
  return table == nullptr ? WalkKind::RecordNumber : table->walk;
}

uint32_t LastOfWholeTable(const records::TableInfo* table) {
  return table == nullptr ? records::kWholeTableLast : table->whole_table_last;
}

}  // namespace

ReceiveWalk::ReceiveWalk(int32_t data_type, const records::TableInfo* table, int32_t from_no,
                         int32_t to_no)
    : data_type_(data_type),
      kind_(WalkOf(table)),
      current_(static_cast<uint32_t>(from_no)),
      upper_(static_cast<uint32_t>(to_no)) {
  if (from_no == 0 && to_no == 0) upper_ = LastOfWholeTable(table);
}

size_t ReceiveWalk::BuildRequest(uint8_t* frame) const {
  uint8_t* record = frame + frame_layout::kPayload;
  const uint16_t command = static_cast<uint16_t>(data_type_);
  switch (kind_) {
    case WalkKind::KeyTriple:
      BuildFrameHeader(frame, command, kKeySize, OpReadRecord, 1);
      for (size_t i = 0; i < 3; ++i) PutU32Le(record + 4 * i, key_[i]);
      break;
    case WalkKind::Named:
      BuildFrameHeader(frame, command, kNamedRequestSize, OpReadNamed, 1);
      std::memset(record, 0, kNamedRequestSize);
      std::memcpy(record, last_name_.data(), std::min(last_name_.size(), kNameSize));
      break;
    case WalkKind::Blocks:
      BuildFrameHeader(frame, command, kNumberRequestSize, OpReadBlock, 1);
      PutU32Le(record, current_);
      break;
    case WalkKind::RecordNumber:
      BuildFrameHeader(frame, command, kNumberRequestSize, OpReadRecord, 1);
      PutU32Le(record, current_);
      break;
  }
  SealFrame(frame);
  return FrameWireSize(frame);
}

bool ReceiveWalk::IsStale(const uint8_t* record, size_t size) const {
  switch (kind_) {
    case WalkKind::KeyTriple:
      for (size_t i = 0; i < 3; ++i) {
        if (NumberAt(record, size, 4 * i) != key_[i]) return true;
      }
      return false;
    case WalkKind::Named:
      // Before the first record the walk asks after no name, and any
      // record answers that.
      return !names_taken_.empty() && TrimmedName(record, size) == last_name_;
    case WalkKind::Blocks:
    case WalkKind::RecordNumber:
      return NumberAt(record, size, 0) < current_;
  }
  return false;
}

bool ReceiveWalk::Advances(const uint8_t* record, size_t size) const {
  if (kind_ != WalkKind::Named) return true;
  return names_taken_.count(TrimmedName(record, size)) == 0;
}

bool ReceiveWalk::SkipGroup() {
  if (kind_ != WalkKind::KeyTriple) return false;
  if (key_[1] < kSecondKeyLimit) {
    key_[1] += 1;
    key_[2] = 1;
    return true;
  }
  if (key_[0] == 0) {
    key_[0] = 1;
    key_[1] = 1;
    key_[2] = 1;
    return true;
  }
  return false;
}

void ReceiveWalk::TakeRecord(const uint8_t* record, size_t size) {
  switch (kind_) {
    case WalkKind::KeyTriple:
      if (key_[2] < kThirdKeyLimit) {
        key_[2] += 1;
      } else if (key_[1] < kSecondKeyLimit) {
        key_[1] += 1;
        key_[2] = 1;
      } else if (key_[0] == 0) {
        key_[0] = 1;
        key_[1] = 1;
        key_[2] = 1;
      } else {
        // An upper bound above kPastLastKey would otherwise ask for the last
        // key again and again, writing its record each time.
        current_ = kPastLastKey;
        keys_done_ = true;
      }
      break;
    case WalkKind::Named:
      last_name_ = TrimmedName(record, size);
      names_taken_.insert(last_name_);
      break;
    case WalkKind::Blocks:
    case WalkKind::RecordNumber:
      current_ = NumberAt(record, size, 0);
      break;
  }
}

}  // namespace veltrax
