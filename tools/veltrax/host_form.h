// Received lines turned back into host data lines, so that a send of the
// result gives the scale the same records: the columns a received line has
// and a host line lacks are dropped, the columns of a different order moved,
// and comma marks undone where the host line can hold a comma.
#pragma once

#include <string>
#include <vector>

namespace veltrax::tool {

// Tables whose received lines have a host form: 1207, 1208, 1209, 1214, 1216.
bool HasHostForm(int table);

// The tables copy, backup and restore carry: those a send takes and a
// receive gives back (the text tables with a host form, and the table sent
// from a binary file, whose received file is that file), in code order.
std::vector<int> RoundTripTables();

// One received line (no line end) as a host data line (no line end).
// extended: table 1207 in the extended layout (ScaleAddress.ini
// PluName2Flag=0), whose lines keep columns 8 to 12.
std::u16string HostLineOfReceived(int table, const std::u16string& line, bool extended);

// A whole received file (UTF-16LE, CR LF lines) as a host data file
// (UTF-16LE with its mark, CR LF lines).
std::string HostFileOfReceived(int table, const std::string& received, bool extended);

}  // namespace veltrax::tool
