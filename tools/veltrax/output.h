// Standard output and standard error of the tool. Every write is flushed at
// once, so that the view, the report and the diagnostics keep their order
// whichever of the two streams each goes to.
#pragma once

#include <string>

namespace veltrax::tool {

void WriteOut(const std::string& text);
void WriteErr(const std::string& text);

}  // namespace veltrax::tool
