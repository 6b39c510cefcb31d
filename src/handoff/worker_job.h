// What one worker is given: the row's scale, the job's files and bounds, and
// the table's catalog entry, as one value that never changes once made.
//
// The worker runs in the same process as the controller that makes its job,
// and nothing outside the process ever sees a job, so it travels as a value
// (no fixed byte layout). The bounds that a fixed layout once set stay, as
// checks: a host is kept to kMaxHostBytes, a password to kMaxPasswordBytes,
// and a path longer than kMaxPathBytes is refused by the job start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/stop_signal.h"
#include "records/table_catalog.h"

namespace veltrax {

// Rows a job can hold: the dialog's ScaleEntries has 257 entries, entry 0
// unused, so every row 1..256 can get a worker.
inline constexpr int kMaxScaleRows = 256;

// A host name with its terminator fits 20 bytes; a password is kept to its
// first 32 bytes (the relay login carries only 12 of them); a path, receive
// destination or frame file, to 256 bytes.
inline constexpr size_t kMaxHostBytes = 20;
inline constexpr size_t kMaxPasswordBytes = 32;
inline constexpr size_t kMaxPathBytes = 256;

// The fields the job start chooses for a row.
struct ScaleJobFields {
  int32_t row = 0;
  std::string host;
  int32_t port = 0;
  int32_t frame_count = 0;
  int32_t lan_mode = 0;
  uint32_t scale_id = 0;
  std::string password;
  std::string file_path;
  std::string dest_file_name;
  int32_t from_no = 0;
  int32_t to_no = 0;
  int32_t data_type = 0;
  uint8_t plu_name2_off = 0;

  // Every copy wipes its password when it ends.
  ~ScaleJobFields();
};

// True when file_path and dest_file_name fit kMaxPathBytes whole. A cut path
// names another file, so the job start gives no worker a path that does not
// fit. (host is checked where it is chosen; password may be cut.)
bool PathsFitWorkerJob(const ScaleJobFields& fields);

class WorkerJob {
 public:
  // Applies the bounds: host up to its first NUL and kMaxHostBytes; password
  // cut to kMaxPasswordBytes; password and the paths without the bytes
  // 0..32 at both ends. Looks the table's catalog entry up, once. stop is
  // the job's Stop signal (none: the worker learns of Stop from its
  // reports alone).
  explicit WorkerJob(const ScaleJobFields& fields,
                     std::shared_ptr<const platform::StopSignal> stop = nullptr);
  // The password is wiped when the job ends.
  ~WorkerJob();
  WorkerJob(const WorkerJob&) = default;
  WorkerJob& operator=(const WorkerJob&) = delete;

  int32_t Row() const { return row_; }
  const std::string& Host() const { return host_; }
  int32_t Port() const { return port_; }
  int32_t FrameCount() const { return frame_count_; }
  bool LanMode() const { return lan_mode_; }
  uint32_t ScaleId() const { return scale_id_; }
  const std::string& Password() const { return password_; }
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
  const std::string host_;
  const int32_t port_;
  const int32_t frame_count_;
  const bool lan_mode_;
  const uint32_t scale_id_;
  std::string password_;  // not const: wiped at the end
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
