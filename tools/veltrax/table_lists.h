// The tables each command takes, read from the table catalog, and their
// lists as the tool prints them in its help and its refusals.
#pragma once

#include <string>
#include <vector>

namespace veltrax::tool {

enum class TableUse {
  Send,         // a send converts it (any table goes as a prebuilt frame file)
  Check,        // its host data file is text lines, which check reads
  Receive,      // a receive asks for it
  Delete,       // a delete takes it: a range or the whole table, or whole only
  DeleteRange,  // a delete takes a range of it, or the whole table
  DeleteWhole,  // a delete takes it whole only
  RoundTrip,    // a send takes it and a receive gives it back: copy, backup, restore
  HostForm,     // its received lines turn back into host lines
  BinaryFile,   // it is sent from a binary file, received as that file
};

bool Takes(TableUse use, int table);

// The tables of a use, in code order.
std::vector<int> TablesOf(TableUse use);

// "1207, 1208, 1209": the codes joined by commas.
std::string ListOf(const std::vector<int>& tables);
std::string ListOf(TableUse use);

// A send or convert of the table reads a host data file (the clock table's
// frames are made from the current time).
bool NeedsDataFile(int table);

}  // namespace veltrax::tool
