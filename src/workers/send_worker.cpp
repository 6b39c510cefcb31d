// Send worker: the frame-file loop with five attempts per frame, a 3 s reply
// time-out, LAN reconnections within a budget and a pause after each frame.
#include "workers/send_worker.h"

#include "protocol/connection.h"
#include "workers/frame_file_job.h"

namespace veltrax {
namespace {

constexpr FrameFilePolicy kSendPolicy{
    kSendLoginAttempts,
    5,     // attempts per frame
    3000,  // ms to wait for each reply
    kSendReconnectCalls,
    30,    // ms after each frame: about 33 frames a second, so a scale can store each one
    true,  // a rejecting status fails the job
    0,     // reports carry progress and records
};

}  // namespace

int32_t RunSendWorker(platform::Env& env, const ScaleJobSlot& slot, const WorkerReport& report) {
  return RunFrameFileJob(env, slot.Read(), report, kSendPolicy);
}

}  // namespace veltrax
