// The system's own words for a Win32 error code, for messages and logs.
#pragma once

#include <windows.h>

#include <string>

namespace veltrax::platform {

// "Access is denied." without the line end, UTF-8; the code in decimal
// when the system has no text for it.
std::string SystemErrorText(DWORD code);

}  // namespace veltrax::platform
