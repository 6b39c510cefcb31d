// The job start needs the workers and the table converters, which this build
// does not have yet: every start refuses as a job without a usable scale, so
// a host gets a clear failure at once instead of a dialog that never ends.
#include "controller/job_start.h"

namespace veltrax {

namespace {
constexpr int32_t kNoUsableScale = -1;
}

int32_t StartSend(TFrmTransfer&, const std::string&, int32_t, const std::string&, int32_t,
                  int32_t) {
  return kNoUsableScale;
}

int32_t StartReceive(TFrmTransfer&, int32_t, int32_t, int32_t, int32_t, const std::string&) {
  return kNoUsableScale;
}

int32_t StartDelete(TFrmTransfer&, const std::string&, int32_t, int32_t, int32_t) {
  return kNoUsableScale;
}

}  // namespace veltrax
