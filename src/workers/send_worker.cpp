// Send worker: the frame-file loop with five attempts per frame, a 3 s reply
// time-out, LAN reconnections within a budget and a pause after each frame.
#include "workers/send_worker.h"

#include "protocol/connection.h"
#include "workers/frame_file_job.h"

namespace veltrax {
namespace {

// Five attempts per frame, a 3 s reply time-out, LAN reconnections; a
// rejecting status fails the job; reports carry progress and records.
FrameFilePolicy SendPolicy() {
  FrameFilePolicy policy;
  policy.login_attempts = kSendLoginAttempts;
  policy.exchange.attempts = 5;
  policy.exchange.reply_timeout_ms = 3000;
  policy.exchange.reconnect_calls = kSendReconnectCalls;
  // About 33 frames a second, so a scale can store each one.
  policy.pause_after_frame_ms = 30;
  policy.status_rejects = true;
  policy.report_every_frames = 0;
  return policy;
}

const FrameFilePolicy kSendPolicy = SendPolicy();

}  // namespace

WorkerState RunSendWorker(platform::Env& env, const WorkerJob& job, const WorkerReporter& report) {
  return RunFrameFileJob(env, job, report, kSendPolicy);
}

}  // namespace veltrax
