#include "records/frame_records.h"

#include <algorithm>
#include <array>

#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"

namespace veltrax::records {
namespace {

namespace fl = frame_layout;

FrameBlock ReadBlock(const std::string& bytes, size_t offset) {
  FrameBlock b;
  b.offset = offset;
  b.size = std::min(kFrameBlockSize, bytes.size() - offset);
  // Zero-filled behind the file's bytes, as a header cut short reads.
  std::array<uint8_t, kFrameBlockSize> block{};
  std::copy(bytes.begin() + long(offset), bytes.begin() + long(offset + b.size), block.begin());
  const uint8_t* f = block.data();
  b.start_mark = f[fl::kStartMark];
  b.length = FrameLength(f);
  b.record_count = FrameRecordCount(f);
  b.record_size = FrameRecordSize(f);
  b.command = FrameCommand(f);
  b.operation = FrameOperation(f);
  b.sent = b.size == kFrameBlockSize && IsValidFrame(f, kFrameBlockSize);
  if (!b.sent) return b;
  const size_t crc_at = fl::kCounted + b.length;
  b.stored_crc = uint16_t((f[crc_at] << 8) | f[crc_at + 1]);
  b.computed_crc = FrameCrc16(f + fl::kCrcFrom, uint16_t(crc_at - fl::kCrcFrom));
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

}  // namespace veltrax::records
