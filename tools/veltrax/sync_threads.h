// Work on a few threads of the Env: reading and writing the states of 255
// scales is most of what a small sync costs besides the protocol.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/env.h"

namespace veltrax::tool {

// Runs work(0) .. work(count - 1), some of them on threads env starts, and
// returns once every one has ended. work must touch only what belongs to
// its index. A thread env cannot start leaves its share to the caller.
void ForEachOnThreads(platform::Env& env, size_t count, const std::function<void(size_t)>& work);

}  // namespace veltrax::tool
