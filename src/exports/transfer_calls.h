// The transfer calls beneath the exported functions, each on the Env it is
// handed: the exported functions hand them the system's, a simulated host
// the simulated one. They may throw; the exported functions catch.
#pragma once

#include <cstdint>

#include "platform/env.h"

namespace veltrax {

int32_t SendCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                 int32_t format, int32_t delete_flag, bool or_delete);
int32_t RecvCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                 int32_t to_no, const char* dest);
int32_t DeleteCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                   int32_t to_no);

}  // namespace veltrax
