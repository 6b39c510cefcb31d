// The loop the send and delete workers share: the connection phase, then a
// frame file sent frame by frame through the exchange loop, each frame
// waiting for its answer. A small policy says how the two workers differ.
#pragma once

#include <cstdint>

#include "handoff/reporter.h"
#include "handoff/worker_job.h"
#include "platform/env.h"
#include "workers/exchange.h"

namespace veltrax {

struct FrameFilePolicy {
  int login_attempts = 0;  // relay login attempts (WAN)
  // Attempts per frame, the reply time-out and the LAN reconnections.
  ExchangePolicy exchange;
  uint32_t pause_after_frame_ms = 0;
  // A reply with status 1 or 2 rejects the frame and fails the job; when
  // false, any reply acknowledges it (a scale that refuses a delete order has
  // still answered it).
  bool status_rejects = false;
  // 0: reports carry the per mille of the frames acknowledged and the records
  // they held, whenever the per mille grows; N: they carry progress 0 and the
  // frames acknowledged, every N frames.
  int32_t report_every_frames = 0;
};

// Runs the whole job of one frame file and returns the final WorkerState it
// reported. Blocks the calling thread.
WorkerState RunFrameFileJob(platform::Env& env, const WorkerJob& job, const WorkerReporter& report,
                            const FrameFilePolicy& policy);

}  // namespace veltrax
