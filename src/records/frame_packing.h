// Frame files: 1500-byte blocks, one sealed TransferFrame at the start of
// each, zero behind it. ConvertHostFile is the converter skeleton every
// text table shares: host data file in, records through the table's line
// parser, frames of up to N records out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/env.h"
#include "protocol/frame_codes.h"
#include "records/frame_file_result.h"
#include "records/host_data_file.h"

namespace veltrax::records {

// The record buffer a line parser fills: all zero before every line, large
// enough for any record that fits a frame.
inline constexpr size_t kRecordBufferSize = kFrameBlockSize;

// Fills the all-zero record from one line; false rejects the line (it is
// skipped and nothing of it is written). Fields the line does not reach
// stay zero.
using LineParser = std::function<bool(const HostLine& line, uint8_t* record)>;

struct PackingPlan {
  uint16_t command = 0;            // the job's DataType
  uint16_t record_size = 0;        // bytes of each record copied into the frame
  uint16_t records_per_frame = 1;  // record_size x records_per_frame <= 1483
  uint16_t operation = OpWrite;    // operation code (kOperationBase is added)
};

// Writes whole blocks to a new frame file. A failed write (disk full) or
// close makes the whole file a failure: Finish then answers
// kFrameFileFailed, whatever was written before.
class FrameFileWriter {
 public:
  // The file is env's; env outlives the writer.
  explicit FrameFileWriter(platform::Env& env) : env_(env) {}
  FrameFileWriter(const FrameFileWriter&) = delete;
  FrameFileWriter& operator=(const FrameFileWriter&) = delete;

  // Creates (or empties) the file. False when it cannot be created.
  bool Create(const std::u16string& path);
  // One block: the sealed frame (FrameWireSize bytes, at most the block),
  // zero-filled to 1500 bytes. False when the frame does not fit a block or
  // the write failed; either also makes Finish fail, since the file then
  // lacks a frame.
  bool WriteFrame(const uint8_t* frame);
  // Builds, seals and writes a frame of count records of record_size bytes
  // each, taken back to back from records.
  bool WriteRecords(uint16_t command, uint16_t record_size, uint16_t operation,
                    const uint8_t* records, uint16_t count);
  // Closes the file; the block count, or kFrameFileFailed when any write,
  // the flush or the close failed (or the file was never created), with
  // the system's error of the first file call that failed (a full disk), or
  // 0 when none did (a frame that does not fit a block).
  FrameFileResult Finish();

 private:
  // error: the system's, 0 for a failure of the writer's own.
  void Fail(int error);

  platform::Env& env_;
  std::unique_ptr<platform::File> file_;
  int error_ = 0;  // the first failed file operation's system error
  int32_t blocks_ = 0;
  bool failed_ = false;
};

// The whole conversion: opens the host data file (kHostFileNotOpened),
// creates the frame file (kFrameFileFailed, the host file closed first),
// gives every line to parse with an all-zero record buffer, packs accepted
// records per plan and writes the blocks. Returns the block count, or
// kFrameFileFailed when the frame file was not written whole, each failure
// with its file's error. A check's notes (not null) hear of every line and
// of what the send makes of it.
FrameFileResult ConvertHostFile(platform::Env& env, const std::u16string& host_path,
                                const std::u16string& frame_path, const PackingPlan& plan,
                                const LineParser& parse, LineNotes* notes = nullptr);

}  // namespace veltrax::records
