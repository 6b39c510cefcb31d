// Item table host lines for the command-line host's tests.
#pragma once

#include <string>

namespace veltrax::testing {

// count item lines of the standard layout, numbered from first: fields 1 to
// 7, 13 to 44, the choice and the second name, each line ending in CR LF.
inline std::string ItemLines(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) {
    const std::string no = std::to_string(n);
    text += no + ",C" + no + ",0,0,Item " + no +
            ",1.50,0.00,0,0,0,0,0,0,0,0,0,0,,0,0,0,,0,0,0,,0,0,"
            "0,,0,0,,,0.00,0,0,0,0,0,Second " +
            no + "\r\n";
  }
  return text;
}

}  // namespace veltrax::testing
