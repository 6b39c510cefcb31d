#include "records/host_form.h"

#include "records/escape_marks.h"

namespace veltrax::records {

std::vector<std::u16string> ColumnsOfLine(const std::u16string& line) {
  std::vector<std::u16string> columns;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(u',', start);
    columns.push_back(line.substr(start, comma - start));
    if (comma == std::u16string::npos) return columns;
    start = comma + 1;
  }
}

std::u16string LineOfColumns(const std::vector<std::u16string>& columns) {
  std::u16string line;
  for (size_t i = 0; i < columns.size(); ++i) line += (i > 0 ? u"," : u"") + columns[i];
  return line;
}

std::u16string ColumnsFrom(const std::u16string& line, int from) {
  size_t at = 0;
  for (int n = 1; n < from; ++n) {
    at = line.find(u',', at);
    if (at == std::u16string::npos) return {};
    ++at;
  }
  return line.substr(at);
}

std::u16string WithCommas(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, kCommaMark.size(), kCommaMark) == 0) {
      out.push_back(u',');
      at += kCommaMark.size();
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

std::u16string SameLineAsHostLine(const std::u16string& received, bool) { return received; }

}  // namespace veltrax::records
