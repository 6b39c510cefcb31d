// Frame file blocks judged by the same tests a send applies to them.
#include "records/frame_records.h"

#include <algorithm>
#include <array>
#include <utility>

#include "protocol/byte_order.h"
#include "protocol/transfer_frame.h"
#include "protocol/wire_trace_format.h"
#include "records/table_catalog.h"

namespace veltrax::records {
namespace {

namespace fl = frame_layout;

void ReadHeader(const uint8_t* frame, FrameBlock& b) {
  b.start_mark = frame[fl::kStartMark];
  b.length = FrameLength(frame);
  b.record_count = FrameRecordCount(frame);
  b.record_size = FrameRecordSize(frame);
  b.command = FrameCommand(frame);
  b.operation = FrameOperation(frame);
  b.operation_name = OperationName(b.operation);
  b.writes = b.operation == kOperationBase + OpWrite;
  b.expected_length = uint32_t(b.record_count) * b.record_size + fl::kLengthBias;
  b.frame_size = size_t(b.length) + fl::kFrameOverhead;
}

// Why a block that a send does not send is passed over, the first reason.
FrameFault WhyNotSent(const FrameBlock& b) {
  // The send reads whole blocks; a short last one fails the transfer,
  // whatever it holds.
  if (b.size < kFrameBlockSize) return FrameFault::ShortBlock;
  if (b.start_mark != kStartMark) return FrameFault::StartMark;
  if (b.expected_length != b.length) return FrameFault::LengthDisagrees;
  if (b.frame_size > kFrameBlockSize) return FrameFault::LongerThanBlock;
  // The send's own test, should it ever refuse what the tests above let by.
  return FrameFault::NotAFrame;
}

FrameBlock ReadBlock(const std::string& bytes, size_t offset) {
  FrameBlock b;
  b.offset = offset;
  b.size = std::min(kFrameBlockSize, bytes.size() - offset);
  b.header_complete = b.size >= fl::kHeaderSize;
  // Zero-filled behind the file's bytes, as a header cut short reads.
  std::array<uint8_t, kFrameBlockSize> block{};
  std::copy(bytes.begin() + long(offset), bytes.begin() + long(offset + b.size), block.begin());
  const uint8_t* f = block.data();
  ReadHeader(f, b);
  b.sent = b.size == kFrameBlockSize && IsValidFrame(f, kFrameBlockSize);
  if (!b.sent) {
    b.fault = WhyNotSent(b);
    return b;
  }
  const size_t crc_at = fl::kCounted + b.length;
  b.stored_crc = uint16_t((f[crc_at] << 8) | f[crc_at + 1]);
  b.computed_crc = FrameCrc16(f + fl::kCrcFrom, uint16_t(crc_at - fl::kCrcFrom));
  if (b.stored_crc != b.computed_crc) b.fault = FrameFault::CrcDiffers;
  for (size_t r = 0; r < b.record_count; ++r) {
    const uint8_t* record = f + fl::kPayload + r * b.record_size;
    b.records.emplace_back(reinterpret_cast<const char*>(record), b.record_size);
  }
  return b;
}

}  // namespace

std::vector<FrameBlock> ReadFrameBlocks(const std::string& file_bytes) {
  std::vector<FrameBlock> blocks;
  for (size_t at = 0; at < file_bytes.size(); at += kFrameBlockSize) {
    blocks.push_back(ReadBlock(file_bytes, at));
  }
  return blocks;
}

FrameFileRecords ReadFrameFileRecords(const std::string& file_bytes) {
  FrameFileRecords out;
  for (FrameBlock& block : ReadFrameBlocks(file_bytes)) {
    if (!block.sent) continue;
    ++out.frames;
    out.most_per_frame = std::max(out.most_per_frame, block.record_count);
    for (std::string& record : block.records) out.records.push_back(std::move(record));
  }
  return out;
}

uint32_t RecordNumberOf(const std::string& record) {
  return record.size() < 4 ? 0 : GetU32Le(reinterpret_cast<const uint8_t*>(record.data()));
}

std::optional<std::u16string> LineOfSentRecord(int32_t table, const std::string& record,
                                               const LineContext& context) {
  const TableInfo* info = FindTable(table);
  if (info == nullptr || info->write_line == nullptr) return std::nullopt;
  // Line writers read fixed offsets of a whole record.
  std::vector<uint8_t> whole(std::max<size_t>(info->record_size, record.size()), 0);
  std::copy(record.begin(), record.end(), whole.begin());
  return info->write_line(whole.data(), record.size(), context);
}

}  // namespace veltrax::records
