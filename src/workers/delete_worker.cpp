// Delete worker: the frame-file loop with short time-outs, three attempts per
// frame, no reconnection and no pause between frames.
#include "workers/delete_worker.h"

#include "protocol/connection.h"
#include "workers/frame_file_job.h"

namespace veltrax {
namespace {

// Three attempts per frame of 200 ms each, no reconnection, no pause; a
// scale that refuses an order has still answered it; reports carry the
// frames acknowledged, every fifth.
FrameFilePolicy DeletePolicy() {
  FrameFilePolicy policy;
  policy.login_attempts = kDeleteLoginAttempts;
  policy.exchange.attempts = 3;
  policy.exchange.reply_timeout_ms = 200;
  policy.exchange.reconnect_calls = 0;
  policy.pause_after_frame_ms = 0;
  policy.status_rejects = false;
  policy.report_every_frames = 5;
  return policy;
}

const FrameFilePolicy kDeletePolicy = DeletePolicy();

}  // namespace

WorkerState RunDeleteWorker(platform::Env& env, const WorkerJob& job,
                            const WorkerReporter& report) {
  return RunFrameFileJob(env, job, report, kDeletePolicy);
}

}  // namespace veltrax
