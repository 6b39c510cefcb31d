// Frame files and the conversion loop shared by every text table.
#include "records/frame_packing.h"

#include <array>
#include <cstring>

#include "protocol/transfer_frame.h"
#include "records/line_notes.h"

namespace veltrax::records {

// The first call settles error_: the system error is read at once, before another file operation
// can replace it, and later calls leave it alone.
void FrameFileWriter::Fail(bool system_error) {
  if (!failed_ && system_error) error_ = env_.LastFileError();
  failed_ = true;
}

bool FrameFileWriter::Create(const std::u16string& path) {
  file_ = env_.OpenFile(path, platform::FileMode::Write);
  blocks_ = 0;
  failed_ = false;
  error_ = 0;
  if (file_ == nullptr) Fail(true);
  return file_ != nullptr;
}

bool FrameFileWriter::WriteFrame(const uint8_t* frame) {
  if (file_ == nullptr) {
    Fail(false);
    return false;
  }
  size_t size = FrameWireSize(frame);
  // The size has to be checked before the copy, since block holds only kFrameBlockSize bytes.
  if (size > kFrameBlockSize) {
    Fail(false);
    return false;
  }
  std::array<uint8_t, kFrameBlockSize> block{};
  std::memcpy(block.data(), frame, size);
  // The whole block goes out even for a short frame, so block n (from 0) starts at byte n x 1500.
  if (!file_->Write(block.data(), block.size())) {
    Fail(true);
    return false;
  }
  ++blocks_;
  return true;
}

bool FrameFileWriter::WriteRecords(uint16_t command, uint16_t record_size, uint16_t operation,
                                   const uint8_t* records, uint16_t count) {
  // Widened before multiplying, as two large uint16_t values could overflow int. With a limit of
  // 1483, 14 records of 100 bytes pass (1400) and 15 are refused (1500).
  const size_t payload = static_cast<size_t>(record_size) * count;
  std::array<uint8_t, kFrameBlockSize> frame{};
  if (payload > frame_layout::kMaxPayload) {
    Fail(false);
    return false;
  }
  BuildFrameHeader(frame.data(), command, record_size, operation, count);
  if (payload > 0) std::memcpy(frame.data() + frame_layout::kPayload, records, payload);
  if (!SealFrame(frame.data(), frame.size())) {
    Fail(false);
    return false;
  }
  return WriteFrame(frame.data());
}

int32_t FrameFileWriter::Finish() {
  if (file_ == nullptr) {
    env_.SetLastFileError(error_);
    return kFrameFileFailed;
  }
  // Buffered bytes meet a full disk only here, so the flush and the close
  // decide as much as the writes did.
  if (!file_->Flush()) Fail(true);
  // Close runs even after a failed flush; Fail then keeps the earlier error.
  if (!file_->Close()) Fail(true);
  file_ = nullptr;
  if (!failed_) return blocks_;
  // Flush and Close may have changed the Env's error, so the first one is put back last.
  env_.SetLastFileError(error_);
  return kFrameFileFailed;
}

int32_t ConvertHostFile(platform::Env& env, const std::u16string& host_path,
                        const std::u16string& frame_path, const PackingPlan& plan,
                        const LineParser& parse, LineNotes* notes) {
  HostDataFile host(env);
  if (!host.Open(host_path)) return kHostFileNotOpened;
  FrameFileWriter writer(env);
  if (!writer.Create(frame_path)) {
    host.Close();
    // No file is open here, so Finish returns kFrameFileFailed and restores the creation error
    // that closing the host file might have replaced.
    return writer.Finish();
  }
  const size_t record_size = plan.record_size;
  const size_t per_frame = plan.records_per_frame;
  // A plan whose frame cannot fit a block writes nothing useful; refuse it
  // as a frame file that cannot be written.
  if (per_frame == 0 || record_size * per_frame > frame_layout::kMaxPayload ||
      record_size > kRecordBufferSize) {
    // Finish closes the file just created; its block count does not matter, and error 0 tells that
    // no file operation was the cause.
    writer.Finish();
    env.SetLastFileError(0);
    return kFrameFileFailed;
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
    // k counts accepted records only, so refused lines leave no gap: with 100-byte records the
    // fourth accepted one lands at offset 300.
    std::memcpy(records.data() + k * record_size, record.data(), record_size);
    ++k;
    if (k == per_frame) {
      ok = writer.WriteRecords(plan.command, plan.record_size, plan.operation, records.data(), k);
      records.fill(0);
      k = 0;
    }
  }
  // The last frame may be partly filled: 7 accepted records at 3 per frame give frames of 3, 3 and
  // 1. Without accepted records the result is 0 blocks, not a failure.
  if (ok && k > 0)
    ok = writer.WriteRecords(plan.command, plan.record_size, plan.operation, records.data(), k);
  host.Close();
  int32_t blocks = writer.Finish();
  return ok ? blocks : kFrameFileFailed;
}

}  // namespace veltrax::records
