#include "job/worker_job.h"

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

ScaleJobFields::~ScaleJobFields() { platform::WipeText(Password); }

bool PathsFitWorkerJob(const ScaleJobFields& fields) {
  return fields.FilePath.size() <= kMaxPathBytes && fields.DestFileName.size() <= kMaxPathBytes;
}

WorkerJob::WorkerJob(const ScaleJobFields& fields, std::shared_ptr<const platform::StopSignal> stop)
    : row_(fields.Row),
      host_(BoundedHost(fields.Host)),
      port_(fields.Port),
      frame_count_(fields.FrameCount),
      lan_mode_(fields.LANMode == 1),
      scale_id_(fields.ScaleId),
      password_(Trimmed(fields.Password, kMaxPasswordBytes)),
      frame_path_(Trimmed(fields.FilePath, kMaxPathBytes)),
      destination_path_(Trimmed(fields.DestFileName, kMaxPathBytes)),
      from_no_(fields.FromNo),
      to_no_(fields.ToNo),
      data_type_(fields.DataType),
      table_(records::FindTable(fields.DataType)),
      plu_name2_off_(fields.PluName2Off != 0),
      stop_(std::move(stop)) {}

WorkerJob::~WorkerJob() { platform::WipeText(password_); }

}  // namespace veltrax
