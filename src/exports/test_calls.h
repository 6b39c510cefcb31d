// The test functions beneath the exported ones, each on the Env it is
// handed: each shows its message boxes there, and the transfer variants then
// run their call on it (transfer_call.h). They may throw; the exported
// functions catch.
#pragma once

#include <cstdint>

#include "platform/env.h"

namespace veltrax {

int32_t TestCallFunCall(platform::Env& env, int32_t a, int32_t b, const char* text);
int32_t RecvTestCall(platform::Env& env, int32_t scale_no, int32_t data_type, int32_t from_no,
                     int32_t to_no, const char* dest);
int32_t SendTestCall(platform::Env& env, const char* list, int32_t data_type, const char* file,
                     int32_t format);
int32_t DeleteTestCall(platform::Env& env, const char* list, int32_t data_type, int32_t from_no,
                       int32_t to_no);

}  // namespace veltrax
