// Delete worker: short time-outs, three attempts per frame, no reconnection,
// no pause between frames.
#include "workers/Unit_deletethread.h"

#include <array>

#include "controller/worker_state.h"
#include "platform/ticks.h"
#include "protocol/connection.h"
#include "protocol/transfer_frame.h"
#include "workers/frame_file_reader.h"
#include "workers/watched_report.h"
#include "workers/worker_link.h"

namespace veltrax {
namespace {

inline constexpr int kAttemptsPerFrame = 3;
inline constexpr uint32_t kReplyTimeoutMs = 200;
inline constexpr int32_t kReportEvery = 5;

class DeleteJob {
 public:
  DeleteJob(const ScaleJobFields& fields, const WorkerReport& report)
      : fields_(fields), report_(report) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
  }

  int32_t Run() {
    if (!file_.Open(fields_.FilePath)) return Final(FileOpenError);
    report_(Connecting, 0, 0);
    if (!link_.Open(fields_, kDeleteLoginAttempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(Transferring, 0, 0) == 0;
    for (;;) {
      if (stop_) return Final(UserStopped);
      switch (file_.Next(frame_.data())) {
        case BlockRead::Frame:
          if (!SendFrame()) return Final(stop_ ? UserStopped : TransferFailed);
          break;
        case BlockRead::Invalid:
          break;
        case BlockRead::End:
          return Final(frames_ == fields_.FrameCount ? Done : TransferFailed);
        case BlockRead::Partial:
          return Final(TransferFailed);
      }
    }
  }

 private:
  int32_t Final(int32_t state) {
    report_(state, 0, frames_);
    return state;
  }

  // A scale that refuses an order (status 1 or 2) has still answered it; a
  // late answer to an earlier order answers nothing here. False when no
  // attempt was answered, or Stop was seen while waiting (stop_ set).
  bool SendFrame() {
    const size_t size = FrameWireSize(frame_.data());
    for (int attempt = 0; attempt < kAttemptsPerFrame; ++attempt) {
      reply_.fill(0);
      int got = link_.Ask(frame_.data(), size, reply_.data(), reply_.size(), kReplyTimeoutMs);
      if (report_.StopSeen()) {
        stop_ = true;
        return false;
      }
      if (got <= 0 || !IsValidReply(reply_.data(), static_cast<size_t>(got))) continue;
      link_.Answered();
      ++frames_;
      if (frames_ % kReportEvery == 0 && report_(Transferring, 0, frames_) == 0) stop_ = true;
      return true;
    }
    return false;
  }

  const ScaleJobFields fields_;
  WatchedReport report_;
  FrameFileReader file_;
  WorkerLink link_;
  std::array<uint8_t, kFrameBlockSize> frame_{};
  std::array<uint8_t, kFrameBlockSize> reply_{};
  int32_t frames_ = 0;
  bool stop_ = false;
};

}  // namespace

int32_t RunDeleteWorker(const ScaleJobSlot& slot, const WorkerReport& report) {
  DeleteJob job(slot.Read(), report);
  return job.Run();
}

void DeleteThreadMain(const ScaleJobSlot& slot, JobId job) {
  try {
    const ScaleJobSlot own = slot;
    const uint32_t start_tick = platform::TickCount();
    const ScaleJobFields fields = own.Read();
    RunDeleteWorker(own, BindWorkerReport(job, ReportKind::Delete, fields.Row, start_tick, 0));
  } catch (...) {
    // Nobody can take an exception from a worker thread; the row keeps its
    // last reported state.
  }
}

}  // namespace veltrax
