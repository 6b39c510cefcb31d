#include "veltrax/host_form.h"

#include <vector>

#include "records/table_catalog.h"

namespace veltrax::tool {
namespace {

const std::u16string kCommaMark = u"[<2C>]";

std::vector<std::u16string> Split(const std::u16string& line) {
  std::vector<std::u16string> columns;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(u',', start);
    columns.push_back(line.substr(start, comma - start));
    if (comma == std::u16string::npos) return columns;
    start = comma + 1;
  }
}

std::u16string Join(const std::vector<std::u16string>& columns) {
  std::u16string line;
  for (size_t i = 0; i < columns.size(); ++i) line += (i > 0 ? u"," : u"") + columns[i];
  return line;
}

// Everything from column `from` (counted from 1) to the end, as it stands.
std::u16string RestFrom(const std::u16string& line, int from) {
  size_t at = 0;
  for (int n = 1; n < from; ++n) {
    at = line.find(u',', at);
    if (at == std::u16string::npos) return {};
    ++at;
  }
  return line.substr(at);
}

// A column that runs to the end of a host line may hold real commas.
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

// Received: 47 columns (8 to 12 zero in the standard layout, 46 the second
// choice); host: the same without 8 to 12 in the standard layout and
// without 46.
std::u16string ItemLine(const std::u16string& line, bool extended) {
  const std::vector<std::u16string> in = Split(line);
  if (in.size() < 47) return line;
  std::vector<std::u16string> out;
  for (size_t c = 1; c <= in.size(); ++c) {
    if (!extended && c >= 8 && c <= 12) continue;
    if (c == 46) continue;
    out.push_back(in[c - 1]);
  }
  return Join(out);
}

// Received: number, text, decimal, byte, the two short texts, then ten
// entries of four; host: the short texts come last.
std::u16string Table1208Line(const std::u16string& line) {
  std::vector<std::u16string> in = Split(line);
  if (!in.empty() && in.back().empty()) in.pop_back();  // the trailing comma
  if (in.size() < 46) return line;
  std::vector<std::u16string> out(in.begin(), in.begin() + 4);
  out.insert(out.end(), in.begin() + 6, in.begin() + 46);
  out.push_back(in[4]);
  out.push_back(in[5]);
  return Join(out);
}

}  // namespace

bool HasHostForm(int table) {
  return table == 1207 || table == 1208 || table == 1209 || table == 1214 || table == 1216;
}

std::vector<int> RoundTripTables() {
  std::vector<int> tables;
  for (const records::TableInfo& t : records::AllTables()) {
    if (t.convert != nullptr && t.receivable) tables.push_back(t.data_type);
  }
  return tables;
}

std::u16string HostLineOfReceived(int table, const std::u16string& line, bool extended) {
  switch (table) {
    case 1207:
      return ItemLine(line, extended);
    case 1208:
      return Table1208Line(line);
    case 1209: {
      // The number, then the text to the end of the line; line feeds and
      // U+001A keep their marks, which a send decodes.
      const size_t comma = line.find(u',');
      if (comma == std::u16string::npos) return line;
      return line.substr(0, comma + 1) + WithCommas(line.substr(comma + 1));
    }
    case 1216:
      // Four keys, the 8-bit text (it cannot hold a comma), the rest.
      return line.substr(0, line.size() - RestFrom(line, 6).size()) + WithCommas(RestFrom(line, 6));
    default:
      return line;  // 1214: the received line is its host line
  }
}

std::string HostFileOfReceived(int table, const std::string& received, bool extended) {
  std::u16string text;
  size_t at = 0;
  if (received.size() >= 2 && static_cast<unsigned char>(received[0]) == 0xFF &&
      static_cast<unsigned char>(received[1]) == 0xFE) {
    at = 2;
  }
  for (; at + 1 < received.size(); at += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(received[at]) |
                                         (static_cast<unsigned char>(received[at + 1]) << 8)));
  }
  std::u16string out = u"\xFEFF";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    out += HostLineOfReceived(table, text.substr(start, end - start), extended) + u"\r\n";
    start = end + 2;
  }
  std::string bytes;
  for (char16_t u : out) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

}  // namespace veltrax::tool
