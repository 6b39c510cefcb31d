// Send worker: connection phase, then the block loop with five attempts per
// frame and, in LAN mode, reconnections within a budget.
#include "workers/Unit_sendthread.h"

#include <array>
#include <cstring>

#include "controller/worker_state.h"
#include "platform/sleep.h"
#include "platform/ticks.h"
#include "protocol/connection.h"
#include "protocol/transfer_frame.h"
#include "workers/frame_file_reader.h"
#include "workers/watched_report.h"
#include "workers/worker_link.h"

namespace veltrax {
namespace {

inline constexpr int kAttemptsPerFrame = 5;
inline constexpr uint32_t kReplyTimeoutMs = 3000;
// Keeps a worker to about 33 frames a second so a scale can store each one.
inline constexpr uint32_t kPauseAfterFrameMs = 30;

class SendJob {
 public:
  SendJob(const ScaleJobFields& fields, const WorkerReport& report)
      : fields_(fields), report_(report) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
  }

  int32_t Run() {
    if (!file_.Open(fields_.FilePath)) return Final(FileOpenError, 0, 0);
    report_(Connecting, 0, 0);
    if (!link_.Open(fields_, kSendLoginAttempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(Transferring, 0, 0) == 0;
    budget_ = kReconnectBudgetStart;
    for (;;) {
      if (stop_) return Final(UserStopped, progress_, records_);
      switch (file_.Next(frame_.data())) {
        case BlockRead::Frame:
          if (!SendFrame()) {
            if (stop_) return Final(UserStopped, progress_, records_);
            return Final(TransferFailed, progress_, records_);
          }
          break;
        case BlockRead::Invalid:
          break;
        case BlockRead::End:
          return Final(frames_ == fields_.FrameCount ? Done : TransferFailed, progress_, records_);
        case BlockRead::Partial:
          return Final(TransferFailed, progress_, records_);
      }
    }
  }

 private:
  int32_t Final(int32_t state, int32_t progress, int32_t count) {
    report_(state, progress, count);
    return state;
  }

  // False when the frame was rejected or could not be brought across, or
  // Stop was seen while waiting (stop_ set). Only a reply that answers this
  // frame, not a late one to an earlier frame, acknowledges it.
  bool SendFrame() {
    const size_t size = FrameWireSize(frame_.data());
    for (;;) {
      for (int attempt = 0; attempt < kAttemptsPerFrame; ++attempt) {
        reply_.fill(0);
        int got = link_.Ask(frame_.data(), size, reply_.data(), reply_.size(), kReplyTimeoutMs);
        if (report_.StopSeen()) {
          stop_ = true;
          return false;
        }
        if (got <= 0 || !IsValidReply(reply_.data(), static_cast<size_t>(got))) continue;
        link_.Answered();
        budget_ = kReconnectBudgetRestored;
        uint8_t status = ReplyStatus(reply_.data());
        if (status == 1 || status == 2) return false;
        Acknowledged();
        return true;
      }
      if (!link_.LanMode() || budget_ <= 0) return false;
      link_.Reconnect(kSendReconnectCalls, budget_);
    }
  }

  void Acknowledged() {
    ++frames_;
    records_ += FrameRecordCount(frame_.data());
    // The controller never starts a worker without frames; a slot that says
    // so anyway shows full progress rather than dividing by zero.
    int64_t progress =
        fields_.FrameCount > 0 ? static_cast<int64_t>(frames_) * 1000 / fields_.FrameCount : 1000;
    if (progress > progress_) {
      progress_ = static_cast<int32_t>(progress);
      if (report_(Transferring, progress_, records_) == 0) stop_ = true;
    }
    platform::SleepMs(kPauseAfterFrameMs);
  }

  const ScaleJobFields fields_;
  WatchedReport report_;
  FrameFileReader file_;
  WorkerLink link_;
  std::array<uint8_t, kFrameBlockSize> frame_{};
  std::array<uint8_t, kFrameBlockSize> reply_{};
  int32_t frames_ = 0;
  int32_t records_ = 0;
  int32_t progress_ = 0;
  int budget_ = 0;
  bool stop_ = false;
};

}  // namespace

int32_t RunSendWorker(const ScaleJobSlot& slot, const WorkerReport& report) {
  SendJob job(slot.Read(), report);
  return job.Run();
}

void RunSendThread(const ScaleJobSlot& slot, JobId job, ReportKind kind) {
  try {
    const ScaleJobSlot own = slot;
    const uint32_t start_tick = platform::TickCount();
    const ScaleJobFields fields = own.Read();
    RunSendWorker(own, BindWorkerReport(job, kind, fields.Row, start_tick, 0));
  } catch (...) {
    // A worker thread has nobody to hand an exception to; its row keeps
    // the last state it reported.
  }
}

void SendThreadMain(const ScaleJobSlot& slot, JobId job) {
  RunSendThread(slot, job, ReportKind::Send);
}

}  // namespace veltrax
