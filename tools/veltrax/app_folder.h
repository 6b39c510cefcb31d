// The application folder of a run: --app-dir, else VELTRAX_APP_DIR, else the
// current folder; checked before any job starts. And the names of the files
// a command keeps for a while in its tmp/.
#pragma once

#include <string>

#include "platform/env.h"
#include "veltrax/options.h"

namespace veltrax::tool {

// Fills command.app_dir with the folder to use (the current folder when none
// was given) and checks it: it must exist, and when needs_tmp, tmp/ must be
// there or be made in it. False with a message naming the folder otherwise.
bool PrepareApplicationFolder(platform::Env& env, Command& command, bool needs_tmp,
                              std::string* error);

// The folder with a path separator at its end, as the library keeps it.
std::string WithSeparator(const std::string& folder);

// A fresh name in the folder's tmp/ for one step of a command:
// "<purpose>-<tick><extension>".
std::string TmpFileName(platform::Env& env, const std::string& app_dir, const std::string& purpose,
                        const std::string& extension);

}  // namespace veltrax::tool
