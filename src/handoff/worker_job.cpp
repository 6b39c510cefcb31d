#include "handoff/worker_job.h"

#include "platform/blank_trim.h"
namespace veltrax {
namespace {

// Paths lose the blanks, control bytes and NULs at their ends, after being
// cut to their bound.
std::string Trimmed(const std::string& text, size_t bound) {
  return std::string(platform::TrimBlankBytes(text, bound));
}

}  // namespace

bool PathsFitWorkerJob(const ScaleJobFields& fields) {
  return fields.file_path.size() <= kMaxPathBytes && fields.dest_file_name.size() <= kMaxPathBytes;
}

WorkerJob::WorkerJob(const ScaleJobFields& fields, std::shared_ptr<const platform::StopSignal> stop)
    : row_(fields.row),
      route_(fields.route ? fields.route : std::make_shared<const DirectRoute>("", 0)),
      frame_count_(fields.frame_count),
      frame_path_(Trimmed(fields.file_path, kMaxPathBytes)),
      destination_path_(Trimmed(fields.dest_file_name, kMaxPathBytes)),
      from_no_(fields.from_no),
      to_no_(fields.to_no),
      data_type_(fields.data_type),
      table_(records::FindTable(fields.data_type)),
      plu_name2_off_(fields.plu_name2_off != 0),
      stop_(std::move(stop)) {}

}  // namespace veltrax
