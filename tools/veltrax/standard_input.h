// FILE "-": standard input kept in a file of the application folder's tmp/,
// since the library and the converters read a data file by its name.
#pragma once

#include <string>

namespace veltrax::tool {

// Copies all of standard input, byte for byte, into a new file in tmp/ of
// app_dir; its name, or empty when it could not be written.
std::string StandardInputToTmp(const std::string& app_dir);

}  // namespace veltrax::tool
