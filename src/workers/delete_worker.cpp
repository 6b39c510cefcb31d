// Delete worker: the frame-file loop with short time-outs, three attempts per
// frame, no reconnection and no pause between frames.
#include "workers/delete_worker.h"

#include "protocol/connection.h"
#include "workers/frame_file_job.h"

namespace veltrax {
namespace {

constexpr FrameFilePolicy kDeletePolicy{
    kDeleteLoginAttempts,
    3,      // attempts per frame
    200,    // ms to wait for each reply
    0,      // no reconnection
    0,      // no pause
    false,  // a scale that refuses an order has still answered it
    5,      // reports carry the frames acknowledged, every fifth
};

}  // namespace

int32_t RunDeleteWorker(platform::Env& env, const ScaleJobSlot& slot, const WorkerReport& report) {
  return RunFrameFileJob(env, slot.Read(), report, kDeletePolicy);
}

}  // namespace veltrax
