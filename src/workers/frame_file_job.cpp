// The frame-file loop of the send and delete workers.
#include "workers/frame_file_job.h"

#include <array>
#include <string>

#include "job/worker_detail.h"
#include "job/worker_state.h"
#include "protocol/connection.h"
#include "protocol/transfer_frame.h"
#include "workers/frame_file_reader.h"
#include "workers/watched_report.h"
#include "workers/worker_link.h"

namespace veltrax {
namespace {

class FrameFileJob {
 public:
  FrameFileJob(platform::Env& env, const ScaleJobFields& fields, const WorkerReport& report,
               const FrameFilePolicy& policy)
      : env_(env), fields_(fields), report_(env, report), policy_(policy), file_(env), link_(env) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
  }

  int32_t Run() {
    if (!file_.Open(fields_.FilePath)) {
      NoteWorkerDetail(fields_.FilePath.empty()
                           ? std::string("the job names no frame file")
                           : "the frame file " + fields_.FilePath +
                                 " could not be opened: " + env_.LastFileErrorText());
      return Final(FileOpenError);
    }
    report_(Connecting, 0, 0);
    if (!link_.Open(fields_, policy_.LoginAttempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(Transferring, 0, 0) == 0;
    budget_ = kReconnectBudgetStart;
    for (;;) {
      if (stop_) return Final(UserStopped);
      switch (file_.Next(frame_.data())) {
        case BlockRead::Frame:
          if (!SendFrame()) return Final(stop_ ? UserStopped : TransferFailed);
          break;
        case BlockRead::Invalid:
          break;
        case BlockRead::End:
          if (frames_ == fields_.FrameCount) return Final(Done);
          NoteWorkerDetail("the frame file held " + std::to_string(frames_) +
                           " frames, the job expected " + std::to_string(fields_.FrameCount));
          return Final(TransferFailed);
        case BlockRead::Partial:
          NoteWorkerDetail("the frame file " + fields_.FilePath + " breaks off after frame " +
                           std::to_string(frames_));
          return Final(TransferFailed);
      }
    }
  }

 private:
  bool ReportsProgress() const { return policy_.ReportEveryFrames == 0; }

  int32_t Final(int32_t state) {
    if (ReportsProgress()) {
      report_(state, progress_, records_);
    } else {
      report_(state, 0, frames_);
    }
    return state;
  }

  // False when the frame was rejected or could not be brought across, or
  // Stop was seen while waiting (stop_ set). Only a reply that answers this
  // frame, not a late one to an earlier frame, acknowledges it.
  bool SendFrame() {
    const size_t size = FrameWireSize(frame_.data());
    AttemptCounts counts;
    for (;;) {
      bool ask_anew = false;
      for (int attempt = 0; attempt < policy_.AttemptsPerFrame && !ask_anew; ++attempt) {
        ++counts.attempts;
        reply_.fill(0);
        int got =
            link_.Ask(frame_.data(), size, reply_.data(), reply_.size(), policy_.ReplyTimeoutMs);
        if (report_.StopSeen()) {
          stop_ = true;
          return false;
        }
        if (got <= 0) continue;
        const WorkerLink::Judged judged = link_.Judge(reply_.data(), static_cast<size_t>(got));
        if (judged == WorkerLink::Judged::NoAnswer) {
          ++counts.not_valid;
          continue;
        }
        if (judged == WorkerLink::Judged::InDoubt) {
          // On a new connection the first answer can only be this frame's;
          // where there is none to be had, the next attempt asks again.
          ++counts.joined;
          ask_anew = CanReconnect();
          continue;
        }
        link_.Answered();
        budget_ = kReconnectBudgetRestored;
        if (policy_.StatusRejects) {
          const uint8_t status = ReplyStatus(reply_.data());
          if (status == 1 || status == 2) {
            NoteWorkerDetail("the scale answered " + FrameName() + " with status " +
                             std::to_string(status));
            return false;
          }
        }
        Acknowledged();
        return true;
      }
      if (!CanReconnect()) {
        NoteWorkerDetail(NoAnswerDetail(FrameName(), counts));
        return false;
      }
      link_.Reconnect(policy_.ReconnectCalls, budget_);
      ++counts.reconnections;
    }
  }

  bool CanReconnect() const { return policy_.ReconnectCalls > 0 && link_.LanMode() && budget_ > 0; }

  // The frame being sent: "frame 3 of 7".
  std::string FrameName() const {
    return "frame " + std::to_string(frames_ + 1) + " of " + std::to_string(fields_.FrameCount);
  }

  void Acknowledged() {
    ++frames_;
    records_ += FrameRecordCount(frame_.data());
    if (ReportsProgress()) {
      // The controller never starts a worker without frames; a slot that
      // says so anyway shows full progress rather than dividing by zero.
      const int64_t progress =
          fields_.FrameCount > 0 ? static_cast<int64_t>(frames_) * 1000 / fields_.FrameCount : 1000;
      if (progress > progress_) {
        progress_ = static_cast<int32_t>(progress);
        if (report_(Transferring, progress_, records_) == 0) stop_ = true;
      }
    } else if (frames_ % policy_.ReportEveryFrames == 0 && report_(Transferring, 0, frames_) == 0) {
      stop_ = true;
    }
    if (policy_.PauseAfterFrameMs > 0) env_.SleepMs(policy_.PauseAfterFrameMs);
  }

  platform::Env& env_;
  const ScaleJobFields fields_;
  WatchedReport report_;
  const FrameFilePolicy policy_;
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

int32_t RunFrameFileJob(platform::Env& env, const ScaleJobFields& fields,
                        const WorkerReport& report, const FrameFilePolicy& policy) {
  FrameFileJob job(env, fields, report, policy);
  return job.Run();
}

}  // namespace veltrax
