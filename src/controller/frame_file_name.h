// The names of the job's frame files in the application folder's tmp
// folder. A name carries the identifier of the process that wrote it, so a
// later job can tell the files of a process that has ended (killed in the
// middle of a job, crashed) from those of a process still at work, and
// removes only those: never a file of another name, never one of a running
// process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.h"

namespace veltrax {

// "frame-<process>-<tick>.dat"
std::u16string FrameFileName(uint32_t process, uint32_t tick);

// The process of a name FrameFileName gives; nothing for any other name.
std::optional<uint32_t> FrameFileOwner(const std::u16string& name);

// Removes the frame files in tmp_folder (which ends without a separator)
// that belong to no running process. Returns how many went.
int RemoveOrphanFrameFiles(platform::Env& env, const std::u16string& tmp_folder);

// Removes the frame files in tmp_folder that process wrote: for a process
// that is about to end by a signal. Returns how many went.
int RemoveFrameFilesOf(platform::Env& env, const std::u16string& tmp_folder, uint32_t process);

}  // namespace veltrax
