#include "veltrax/host_form.h"

#include "records/table_catalog.h"

namespace veltrax::tool {
namespace {

std::string BytesOf(const std::u16string& text) {
  std::string bytes;
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

}  // namespace

std::u16string TextOfReceived(const std::string& received) {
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
  return text;
}

std::string HostFileOfReceived(int table, const std::string& received, bool plu_name2_off) {
  const records::TableInfo* info = records::FindTable(table);
  if (info == nullptr || info->host_form == nullptr) return received;
  const std::u16string text = TextOfReceived(received);
  std::u16string out = u"\xFEFF";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    out += info->host_form(text.substr(start, end - start), plu_name2_off) + u"\r\n";
    start = end + 2;
  }
  return BytesOf(out);
}

}  // namespace veltrax::tool
