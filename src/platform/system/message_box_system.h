// Part of the system side behind SystemEnv() (system_env.h); nothing outside
// platform/ includes it.
// The platform's own message box.
#pragma once

#include <string>

namespace veltrax::platform {

void ShowSystemMessageBox(const std::u16string& caption, const std::u16string& text);

}  // namespace veltrax::platform
