// The loop the send and delete workers share: the connection phase, then a
// frame file sent frame by frame, each frame waiting for its answer. A small
// policy says how the two workers differ.
#pragma once

#include <cstdint>

#include "job/scale_job_slot.h"
#include "job/worker_report.h"
#include "platform/env.h"

namespace veltrax {

struct FrameFilePolicy {
  int LoginAttempts = 0;  // relay login attempts (WAN)
  int AttemptsPerFrame = 0;
  uint32_t ReplyTimeoutMs = 0;
  // LAN only: once a frame's attempts are spent, this many Connect calls
  // within the reconnection budget, then the frame again; 0: the frame fails.
  int ReconnectCalls = 0;
  uint32_t PauseAfterFrameMs = 0;
  // A reply with status 1 or 2 rejects the frame and fails the job; when
  // false, any reply acknowledges it (a scale that refuses a delete order has
  // still answered it).
  bool StatusRejects = false;
  // 0: reports carry the per mille of the frames acknowledged and the records
  // they held, whenever the per mille grows; N: they carry progress 0 and the
  // frames acknowledged, every N frames.
  int32_t ReportEveryFrames = 0;
};

// Runs the whole job of one slot's frame file and returns the final
// WorkerState it reported. Blocks the calling thread.
int32_t RunFrameFileJob(platform::Env& env, const ScaleJobFields& fields,
                        const WorkerReport& report, const FrameFilePolicy& policy);

}  // namespace veltrax
