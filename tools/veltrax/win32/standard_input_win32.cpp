// Standard input on Windows: opened in text mode, it would turn CR LF into
// LF and stop at a Ctrl-Z, which breaks UTF-16 files and 8-bit ones alike.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "veltrax/standard_input.h"

namespace veltrax::tool {

void ReadStandardInputAsBytes() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace veltrax::tool
