// What every received line must be before it goes into the host's file: one
// line of well-formed UTF-16. A scale's record may hold anything in its text
// fields, and a raw line break there would split one record into two lines.
#pragma once

#include <string>

namespace veltrax::records {

// The line with every line break (CR LF, LF or a lone CR) written as the
// line-feed mark "[<br>]" and every unpaired surrogate as U+FFFD.
std::u16string KeepOnOneLine(std::u16string line);

}  // namespace veltrax::records
