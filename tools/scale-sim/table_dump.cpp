// Dump and load of the simulator's tables.
#include "table_dump.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace veltrax::sim {
namespace {

namespace fs = std::filesystem;

std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Odd length fails before *out is touched; a bad digit fails with the bytes decoded so far left in
// *out. Empty text succeeds with no bytes.
bool FromHex(const std::string& text, Bytes* out) {
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(uint8_t(hi * 16 + lo));
  }
  return true;
}

// Key texts may hold blanks or 8-bit bytes; they are written escaped so the
// key stays one token. Only the reader looks at it; loading keys records by
// their bytes again.
std::string EscapedKey(const std::string& key) {
  // The empty key is written as two quotes because LoadTables needs two tokens on each line.
  if (key.empty()) return "\"\"";
  std::string out;
  for (unsigned char c : key) {
    // The backslash is escaped too, so one in the output always starts an escape: "Red Tea"
    // becomes Red\x20Tea.
    if (c > 32 && c < 127 && c != '\\') {
      out += char(c);
    } else {
      static const char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

// Keeps the last two digits: 7 gives "07" and 123 gives "23". The hex beside it in the clock line
// still holds the full byte.
std::string Two(int v) { return std::string{char('0' + v / 10 % 10), char('0' + v % 10)}; }

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Output is buffered, so a write error may show only at the flush. A file that could not be
  // opened also ends up false here.
  return bool(out.flush());
}

// Table code from "<prefix>_<digits>.txt", or -1.
int TableOfFile(const std::string& name, const std::string& prefix) {
  const std::string head = prefix + "_", tail = ".txt";
  // The length test comes first: it demands at least one character between head and tail and keeps
  // the subtraction below from wrapping. The underscore in head keeps prefix "scale3" from
  // matching scale30_1207.txt.
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // Five digits at most keep code far from overflowing an int; 65536 to 99999 are turned down at
  // the end.
  if (digits.size() > 5) return -1;
  int code = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code <= 0xFFFF ? code : -1;
}

}  // namespace

std::string ScalePrefix(int scale) { return "scale" + std::to_string(scale); }
std::string AccountPrefix(uint32_t scale_id) { return "account" + std::to_string(scale_id); }

// Each getter locks on its own, so the files show one common moment only if nothing writes to the
// tables meanwhile.
int DumpTables(const Tables& tables, const std::string& dir, const std::string& prefix) {
  std::error_code ec;
  // An error here is not checked, because WriteFile then fails for the first file and the result
  // is -1.
  fs::create_directories(dir, ec);
  const fs::path base(dir);
  int files = 0;
  for (uint16_t code : tables.TableCodes()) {
    std::string text;
    if (code == kKeyedTable) {
      for (const auto& [key, record] : tables.Keyed())
        text += std::to_string(std::get<0>(key)) + "," + std::to_string(std::get<1>(key)) + "," +
                std::to_string(std::get<2>(key)) + " " + Hex(record) + "\n";
    } else if (code == kNamedTable) {
      for (const auto& [key, record] : tables.Named())
        text += EscapedKey(key) + " " + Hex(record) + "\n";
    } else {
      for (const auto& [number, record] : tables.Records(code))
        text += std::to_string(number) + " " + Hex(record) + "\n";
    }
    if (!WriteFile(base / (prefix + "_" + std::to_string(code) + ".txt"), text)) return -1;
    ++files;
  }
  // TableCodes does not list the clock, so it gets its own step. The bytes follow the table 1238
  // record, which lets Put restore them: 5, 3, 24, 14, 7, 9 is written as "clock 0503180e0709
  // 24-03-05 14:07:09".
  if (auto clock = tables.Clock()) {
    const SimClock& c = *clock;
    const Bytes record{c.day, c.month, c.year_of_century, c.hour, c.minute, c.second};
    const std::string text = "clock " + Hex(record) + " " + Two(c.year_of_century) + "-" +
                             Two(c.month) + "-" + Two(c.day) + " " + Two(c.hour) + ":" +
                             Two(c.minute) + ":" + Two(c.second) + "\n";
    if (!WriteFile(base / (prefix + "_" + std::to_string(kClockTable) + ".txt"), text)) return -1;
    ++files;
  }
  return files;
}

// Adds to what the tables already hold and replaces records with equal keys. On -1 the records
// read up to then stay in place.
int LoadTables(const std::string& dir, const std::string& prefix, Tables* tables) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return -1;
  int records = 0;
  for (const auto& entry : it) {
    const int code = TableOfFile(entry.path().filename().string(), prefix);
    // The folder may hold files of other scales or accounts; names that do not fit the prefix are
    // passed over, not treated as errors.
    if (code < 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    if (!in) return -1;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      std::istringstream fields(line);
      std::string key, hex;
      Bytes record;
      // Only the first two tokens are read, so the date and time behind the clock's hex are
      // ignored.
      if (!(fields >> key >> hex) || !FromHex(hex, &record)) return -1;
      // Put fills short records up to the stored size and turns table 1238 into the clock, so
      // neither needs a special case here.
      tables->Put(uint16_t(code), record);
      ++records;
    }
  }
  return records;
}

}  // namespace veltrax::sim
