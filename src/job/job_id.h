// The identity of a job: one transfer call, its dialog and the workers it
// started. Workers carry it in every report, so a worker of an earlier job
// (one that outlived its call after a stop) can never touch a later job.
#pragma once

#include <cstdint>

namespace veltrax {

using JobId = uint32_t;

// No job has this identity; a report carrying it is always refused.
inline constexpr JobId kNoJob = 0;

}  // namespace veltrax
