// What one worker is given: the route to the row's scale, the job's files
// and bounds, and the table's catalog entry, as one value that never changes
// once made.
//
// The worker runs in the same process as the controller that makes its job,
// and nothing outside the process ever sees a job, so it travels as a value
// (no fixed byte layout). The bounds that a fixed layout once set stay, as
// checks: the route keeps a host to kMaxHostBytes and a password to
// kMaxPasswordBytes, and a path longer than kMaxPathBytes is refused by the
// job start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stop_signal.h"
#include "protocol/scale_route.h"
#include "records/table_catalog.h"

namespace veltrax {

// Rows a job can hold: the dialog's ScaleEntries has 257 entries, entry 0
// unused, so every row 1..256 can get a worker.
inline constexpr int kMaxScaleRows = 256;

// A path, receive destination or frame file, fits 256 bytes.
inline constexpr size_t kMaxPathBytes = 256;

// The fields the job start chooses for a row.
struct ScaleJobFields {
  int32_t row = 0;
  // How the worker reaches the row's scale; none: it reaches nothing (its
  // connect fails).
  std::shared_ptr<const ScaleRoute> route;
  int32_t frame_count = 0;
  std::string file_path;
  std::string dest_file_name;
  int32_t from_no = 0;
  int32_t to_no = 0;
  int32_t data_type = 0;
  uint8_t plu_name2_off = 0;
};

// True when file_path and dest_file_name fit kMaxPathBytes whole. A cut path
// names another file, so the job start gives no worker a path that does not
// fit. (The route's host is checked where it is chosen; its password may be
// cut.)
bool PathsFitWorkerJob(const ScaleJobFields& fields);

class WorkerJob {
 public:
  // Applies the bounds: the paths without the bytes 0..32 at both ends.
  // Looks the table's catalog entry up, once. stop is the job's Stop signal
  // (none: the worker learns of Stop from its reports alone).
  explicit WorkerJob(const ScaleJobFields& fields,
                     std::shared_ptr<const platform::StopSignal> stop = nullptr);
  WorkerJob(const WorkerJob&) = default;
  WorkerJob& operator=(const WorkerJob&) = delete;

  int32_t Row() const { return row_; }
  // Shared by every copy of the job.
  const ScaleRoute& Route() const { return *route_; }
  int32_t FrameCount() const { return frame_count_; }
  const std::string& FramePath() const { return frame_path_; }
  const std::string& DestinationPath() const { return destination_path_; }
  int32_t FromNo() const { return from_no_; }
  int32_t ToNo() const { return to_no_; }
  int32_t DataType() const { return data_type_; }
  // The catalog entry of DataType(), or nullptr for a table the system does
  // not know (a send's and a delete's jobs name none).
  const records::TableInfo* Table() const { return table_; }
  bool PluName2Off() const { return plu_name2_off_; }
  // Raised when the job's Stop is pressed; may be null.
  const std::shared_ptr<const platform::StopSignal>& Stop() const { return stop_; }

 private:
  const int32_t row_;
  const std::shared_ptr<const ScaleRoute> route_;
  const int32_t frame_count_;
  const std::string frame_path_;
  const std::string destination_path_;
  const int32_t from_no_;
  const int32_t to_no_;
  const int32_t data_type_;
  const records::TableInfo* const table_;
  const bool plu_name2_off_;
  const std::shared_ptr<const platform::StopSignal> stop_;
};

}  // namespace veltrax
