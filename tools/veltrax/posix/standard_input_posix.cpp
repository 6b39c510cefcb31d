// Standard input on POSIX: its stream hands over the bytes as they come.
#include "veltrax/standard_input.h"

namespace veltrax::tool {

void ReadStandardInputAsBytes() {}

}  // namespace veltrax::tool
