// FILE "-": standard input kept in a file of the application folder's tmp/,
// since the library and the converters read a data file by its name.
#pragma once

#include <string>

#include "platform/env.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// Copies all of standard input, byte for byte, into a new file in tmp/ of
// app_dir, written through env; its name, or empty when it could not be
// written.
std::string StandardInputToTmp(platform::Env& env, const std::string& app_dir);

// The data file of a command: FILE as given, or for "-" a copy of standard
// input in tmp/ (the folder is prepared already); empty when that copy could
// not be kept.
std::string DataFileOf(platform::Env& env, const Command& command);

// Removes the copy DataFileOf made of standard input for the command as it
// was given, once file (what DataFileOf returned) has been read.
void DropStandardInputCopy(platform::Env& env, const Command& given, const std::string& file);

// Makes standard input hand over its bytes unchanged (no line-end or end-of-
// file translation): implemented by each system's side of the tool.
void ReadStandardInputAsBytes();

}  // namespace veltrax::tool
