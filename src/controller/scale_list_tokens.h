// The scale numbers named by a ScaleNoList text.
#pragma once

#include <string_view>
#include <vector>

namespace veltrax {

// Tokens are separated by commas only; each names the scale of its leading
// integer (blanks skipped, optional sign, digits up to the first other
// character) when that is 1..255, and is otherwise skipped. A token is read
// from its first 7 characters. Duplicates stay. At most kMaxScaleRows numbers
// are returned; tokens beyond them are skipped.
std::vector<int> ParseScaleNoList(std::string_view list);

}  // namespace veltrax
