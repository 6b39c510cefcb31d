// The simulated disk: files the simulation names take only so many bytes
// before every further write fails as on a full disk (ENOSPC), at whatever
// byte the run chose, not only at the first. Every other file is the real
// one. Set up by a run before it starts its tasks, cleared after it.
#pragma once

#include <cstdint>
#include <string>

namespace veltrax::platform::sim {

// From now on a file opened for writing at path (its bytes as the system
// names it) takes the first `bytes` bytes written and then fails every
// write. The limit holds for every opening of the path until it is cleared.
void SetFileByteLimit(const std::string& path, uint64_t bytes);
void ClearFileByteLimits();

// The limit of a path, or false when it has none.
bool FileByteLimit(const std::string& path, uint64_t* bytes);

}  // namespace veltrax::platform::sim
