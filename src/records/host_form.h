// What the tables' host forms share. A table's host form turns one of its
// received lines back into the host data line that a send turns into the
// same record: the inverse of its converter, written beside its line writer
// and reached through the catalog (TableInfo::host_form).
#pragma once

#include <string>
#include <vector>

namespace veltrax::records {

// The columns of a received line, split at every comma.
std::vector<std::u16string> ColumnsOfLine(const std::u16string& line);

// The columns joined by single commas, none behind the last.
std::u16string LineOfColumns(const std::vector<std::u16string>& columns);

// Everything from column `from` (counted from 1) to the end of the line, as
// it stands; empty when the line has fewer columns.
std::u16string ColumnsFrom(const std::u16string& line, int from);

// The text with every comma mark turned back into a comma: for a column that
// runs to the end of a host line, which may hold real commas. Other marks
// stay, since a send decodes them.
std::u16string WithCommas(const std::u16string& text);

// The host form of a table whose received line is its host line.
std::u16string SameLineAsHostLine(const std::u16string& received, bool plu_name2_off);

}  // namespace veltrax::records
