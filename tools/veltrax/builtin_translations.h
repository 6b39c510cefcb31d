// The interface translations shipped in examples/Language.ini, built into
// the program: --lang falls back on them for texts the application
// folder's Language.ini lacks.
#pragma once

#include <string>

namespace veltrax::tool {

// Language.ini's bytes (UTF-16LE with a byte-order mark).
std::string BuiltinTranslations();

}  // namespace veltrax::tool
