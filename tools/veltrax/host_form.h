// A received file written back as a host data file, so that a send of the
// result gives the scale the same records: each line turned back by its
// table's host form (the catalog's), the file in UTF-16LE with its mark.
#pragma once

#include <string>

namespace veltrax::tool {

// The text of a received file (UTF-16LE, with or without its mark).
std::u16string TextOfReceived(const std::string& received);

// A whole received file (UTF-16LE, CR LF lines) as a host data file
// (UTF-16LE with its mark, CR LF lines) of a table with a host form.
// plu_name2_off: table 1207 in the extended layout (ScaleAddress.ini
// PluName2Flag=0), whose lines keep columns 8 to 12.
std::string HostFileOfReceived(int table, const std::string& received, bool plu_name2_off);

}  // namespace veltrax::tool
