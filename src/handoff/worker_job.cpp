#include "handoff/worker_job.h"

#include "platform/wipe.h"

namespace veltrax {
namespace {

// A host ends at its first NUL, and never runs past its bound with its
// terminator.
std::string BoundedHost(const std::string& host) {
  std::string kept = host.substr(0, host.find('\0'));
  if (kept.size() > kMaxHostBytes) kept.resize(kMaxHostBytes);
  return kept;
}

// Texts lose the blanks, control bytes and NULs at their ends, after being
// cut to their bound.
std::string Trimmed(const std::string& text, size_t bound) {
  const size_t limit = text.size() < bound ? text.size() : bound;
  size_t begin = 0;
  size_t end = limit;
  while (begin < end && static_cast<uint8_t>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<uint8_t>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

ScaleJobFields::~ScaleJobFields() { platform::WipeText(password); }

bool PathsFitWorkerJob(const ScaleJobFields& fields) {
  return fields.file_path.size() <= kMaxPathBytes && fields.dest_file_name.size() <= kMaxPathBytes;
}

WorkerJob::WorkerJob(const ScaleJobFields& fields, std::shared_ptr<const platform::StopSignal> stop)
    : row_(fields.row),
      host_(BoundedHost(fields.host)),
      port_(fields.port),
      frame_count_(fields.frame_count),
      lan_mode_(fields.lan_mode == 1),
      scale_id_(fields.scale_id),
      password_(Trimmed(fields.password, kMaxPasswordBytes)),
      frame_path_(Trimmed(fields.file_path, kMaxPathBytes)),
      destination_path_(Trimmed(fields.dest_file_name, kMaxPathBytes)),
      from_no_(fields.from_no),
      to_no_(fields.to_no),
      data_type_(fields.data_type),
      table_(records::FindTable(fields.data_type)),
      plu_name2_off_(fields.plu_name2_off != 0),
      stop_(std::move(stop)) {}

WorkerJob::~WorkerJob() { platform::WipeText(password_); }

}  // namespace veltrax
