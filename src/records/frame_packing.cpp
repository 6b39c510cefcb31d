// Frame files and the conversion loop shared by every text table.
#include "records/frame_packing.h"

#include <array>
#include <cstring>

#include "protocol/transfer_frame.h"
#include "records/line_notes.h"

namespace veltrax::records {

void FrameFileWriter::Fail(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

bool FrameFileWriter::Create(const std::u16string& path) {
  platform::OpenedFile opened = env_.OpenFile(path, platform::FileMode::Write);
  file_ = std::move(opened.file);
  blocks_ = 0;
  failed_ = false;
  error_ = 0;
  if (file_ == nullptr) Fail(opened.error);
  return file_ != nullptr;
}

bool FrameFileWriter::WriteFrame(const uint8_t* frame) {
  if (file_ == nullptr) {
    Fail(0);
    return false;
  }
  size_t size = FrameWireSize(frame);
  if (size > kFrameBlockSize) {
    Fail(0);
    return false;
  }
  std::array<uint8_t, kFrameBlockSize> block{};
  std::memcpy(block.data(), frame, size);
  if (const platform::FileResult written = file_->Write(block.data(), block.size()); !written) {
    Fail(written.Error());
    return false;
  }
  ++blocks_;
  return true;
}

bool FrameFileWriter::WriteRecords(uint16_t command, uint16_t record_size, uint16_t operation,
                                   const uint8_t* records, uint16_t count) {
  const size_t payload = static_cast<size_t>(record_size) * count;
  std::array<uint8_t, kFrameBlockSize> frame{};
  if (payload > frame_layout::kMaxPayload) {
    Fail(0);
    return false;
  }
  BuildFrameHeader(frame.data(), command, record_size, operation, count);
  if (payload > 0) std::memcpy(frame.data() + frame_layout::kPayload, records, payload);
  if (!SealFrame(frame.data(), frame.size())) {
    Fail(0);
    return false;
  }
  return WriteFrame(frame.data());
}

FrameFileResult FrameFileWriter::Finish() {
  if (file_ == nullptr) return FrameFileResult{kFrameFileFailed, error_};
  // Buffered bytes meet a full disk only here, so the flush and the close
  // decide as much as the writes did.
  if (const platform::FileResult flushed = file_->Flush(); !flushed) Fail(flushed.Error());
  if (const platform::FileResult closed = file_->Close(); !closed) Fail(closed.Error());
  file_ = nullptr;
  if (!failed_) return FrameFileResult{blocks_, 0};
  return FrameFileResult{kFrameFileFailed, error_};
}

FrameFileResult ConvertHostFile(platform::Env& env, const std::u16string& host_path,
                                const std::u16string& frame_path, const PackingPlan& plan,
                                const LineParser& parse, LineNotes* notes) {
  HostDataFile host(env);
  if (const platform::FileResult opened = host.Open(host_path); !opened) {
    return FrameFileResult{kHostFileNotOpened, opened.Error()};
  }
  FrameFileWriter writer(env);
  if (!writer.Create(frame_path)) {
    host.Close();
    return writer.Finish();
  }
  const size_t record_size = plan.record_size;
  const size_t per_frame = plan.records_per_frame;
  // A plan whose frame cannot fit a block writes nothing useful; refuse it
  // as a frame file that cannot be written.
  if (per_frame == 0 || record_size * per_frame > frame_layout::kMaxPayload ||
      record_size > kRecordBufferSize) {
    (void)writer.Finish();
    return FrameFileResult{kFrameFileFailed, 0};
  }
  std::array<uint8_t, frame_layout::kMaxPayload> records{};
  std::array<uint8_t, kRecordBufferSize> record{};
  uint16_t k = 0;
  bool ok = true;
  HostLine line;
  while (ok && host.ReadLine(line)) {
    line.notes = notes;
    record.fill(0);
    if (notes != nullptr) notes->BeginLine(line);
    const bool parsed = parse(line, record.data());
    if (notes != nullptr) notes->EndLine(parsed);
    if (!parsed) continue;
    std::memcpy(records.data() + k * record_size, record.data(), record_size);
    ++k;
    if (k == per_frame) {
      ok = writer.WriteRecords(plan.command, plan.record_size, plan.operation, records.data(), k);
      records.fill(0);
      k = 0;
    }
  }
  if (ok && k > 0)
    ok = writer.WriteRecords(plan.command, plan.record_size, plan.operation, records.data(), k);
  host.Close();
  const FrameFileResult blocks = writer.Finish();
  return ok ? blocks : FrameFileResult{kFrameFileFailed, blocks.error};
}

}  // namespace veltrax::records
