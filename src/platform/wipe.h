// Overwrites secrets (the WAN password) where a copy of them ends, in a way
// the compiler may not leave out as a dead store.
#pragma once

#include <cstddef>
#include <string>

namespace veltrax::platform {

// Sets size bytes at data to zero.
void WipeBytes(void* data, size_t size);

// Zeroes every byte the string's buffer holds, up to its capacity (a short
// string keeps its bytes inside the object), and leaves it empty.
void WipeText(std::string& text);

}  // namespace veltrax::platform
