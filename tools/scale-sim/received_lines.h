// The simulator's own received lines: for every table a receive writes as
// lines, the line of one record as the table's layout in the host files
// gives it, and the file a receive makes of such lines. Nothing here comes
// from the library, so a receive's file can be judged by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "received_text.h"
#include "sim_frame.h"

namespace veltrax::sim {

struct LineSettings {
  bool extended_items = false;  // table 1207 in its extended layout (PluName2Flag 0)
  Day today;                    // what an invalid date-time becomes
  Decode8Bit decode;            // the host's code page; empty: ASCII only
};

// Whether a receive writes the table's records as lines (table 1999's
// blocks and the tables that are never received do not).
bool HasReceivedLine(uint16_t table);

// The record's line without its line end; a record shorter than the table's
// reads as if zero-filled. Empty for a table without a line.
std::u16string ReceivedLineOf(uint16_t table, const Bytes& record, const LineSettings& settings);

// A received file of these lines: the UTF-16LE byte-order mark, then each
// line in UTF-16LE with CR LF behind it.
std::string ReceivedFileOf(const std::vector<std::u16string>& lines);

}  // namespace veltrax::sim
