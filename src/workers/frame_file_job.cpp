// The frame-file loop of the send and delete workers.
#include "workers/frame_file_job.h"

#include <array>
#include <string>

#include "handoff/worker_detail.h"
#include "handoff/worker_state.h"
#include "protocol/connection.h"
#include "protocol/transfer_frame.h"
#include "workers/frame_file_reader.h"
#include "workers/stop_probing_reporter.h"
#include "workers/worker_link.h"

namespace veltrax {
namespace {

class FrameFileJob {
 public:
  FrameFileJob(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
               const FrameFilePolicy& policy)
      : env_(env),
        job_(job),
        report_(env, report, job.Stop().get()),
        policy_(policy),
        file_(env),
        link_(env),
        exchange_(link_, report_, policy.exchange) {
    link_.SetAbortCheck([this] { return report_.StopSeen(); });
    link_.SetStopSignal(job.Stop());
  }

  WorkerState Run() {
    if (const platform::FileResult opened = file_.Open(job_.FramePath()); !opened) {
      report_.Detail(job_.FramePath().empty()
                         ? std::string("the job names no frame file")
                         : "the frame file " + job_.FramePath() +
                               " could not be opened: " + env_.FileErrorText(opened.Error()));
      return Final(WorkerState::FileOpenError);
    }
    report_(WorkerState::Connecting, 0, 0);
    if (!link_.Open(job_, policy_.login_attempts, report_.Raw())) return link_.FailureState();
    stop_ = report_(WorkerState::Transferring, 0, 0) == 0;
    exchange_.Begin();
    for (;;) {
      if (stop_) return Final(WorkerState::UserStopped);
      switch (file_.Next(frame_.data())) {
        case BlockRead::Frame:
          if (!SendFrame())
            return Final(stop_ ? WorkerState::UserStopped : WorkerState::TransferFailed);
          break;
        case BlockRead::Invalid:
          break;
        case BlockRead::End:
          if (frames_ == job_.FrameCount()) return Final(WorkerState::Done);
          report_.Detail("the frame file held " + std::to_string(frames_) +
                         " frames, the job expected " + std::to_string(job_.FrameCount()));
          return Final(WorkerState::TransferFailed);
        case BlockRead::Partial:
          report_.Detail("the frame file " + job_.FramePath() + " breaks off after frame " +
                         std::to_string(frames_));
          return Final(WorkerState::TransferFailed);
      }
    }
  }

 private:
  bool ReportsProgress() const { return policy_.report_every_frames == 0; }

  WorkerState Final(WorkerState state) {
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
    AttemptCounts counts;
    const auto take = [this](const Reply& reply) {
      if (policy_.status_rejects && RefusesFrame(reply.status)) {
        report_.Detail("the scale answered " + FrameName() + " with status " +
                       std::to_string(static_cast<int>(reply.status)));
        return Exchange::Taken::Refused;
      }
      return Exchange::Taken::Answer;
    };
    switch (exchange_.Ask(frame_.data(), FrameWireSize(frame_.data()), counts, take)) {
      case Exchange::Outcome::Answered:
        Acknowledged();
        return true;
      case Exchange::Outcome::Stopped:
        stop_ = true;
        return false;
      case Exchange::Outcome::Refused:
        return false;
      case Exchange::Outcome::NoAnswer:
        break;
    }
    report_.Detail(NoAnswerDetail(FrameName(), counts));
    return false;
  }

  // The frame being sent: "frame 3 of 7".
  std::string FrameName() const {
    return "frame " + std::to_string(frames_ + 1) + " of " + std::to_string(job_.FrameCount());
  }

  void Acknowledged() {
    ++frames_;
    records_ += FrameRecordCount(frame_.data());
    if (ReportsProgress()) {
      // The controller never starts a worker without frames; a job that
      // says so anyway shows full progress rather than dividing by zero.
      const int64_t progress =
          job_.FrameCount() > 0 ? static_cast<int64_t>(frames_) * 1000 / job_.FrameCount() : 1000;
      if (progress > progress_) {
        progress_ = static_cast<int32_t>(progress);
        if (report_(WorkerState::Transferring, progress_, records_) == 0) stop_ = true;
      }
    } else if (frames_ % policy_.report_every_frames == 0 &&
               report_(WorkerState::Transferring, 0, frames_) == 0) {
      stop_ = true;
    }
    if (policy_.pause_after_frame_ms > 0) env_.SleepMs(policy_.pause_after_frame_ms);
  }

  platform::Env& env_;
  const WorkerJob& job_;
  StopProbingReporter report_;
  const FrameFilePolicy policy_;
  FrameFileReader file_;
  WorkerLink link_;
  // Declared after report_ and link_, because it is built with references to both.
  Exchange exchange_;
  // Stays unchanged while a frame is asked, so each attempt sends the same bytes.
  std::array<uint8_t, kFrameBlockSize> frame_{};
  int32_t frames_ = 0;
  int32_t records_ = 0;
  int32_t progress_ = 0;
  bool stop_ = false;
};

}  // namespace

WorkerState RunFrameFileJob(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
                            const FrameFilePolicy& policy) {
  FrameFileJob frame_file_job(env, job, report, policy);
  return frame_file_job.Run();
}

}  // namespace veltrax
