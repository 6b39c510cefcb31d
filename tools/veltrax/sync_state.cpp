#include "veltrax/sync_state.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "veltrax/app_folder.h"
#include "veltrax/sync_digest.h"
#include "veltrax/sync_records.h"

namespace veltrax::tool {
namespace {

constexpr char kHeading[] = "veltrax sync state 1";
constexpr char kEnd[] = "end";

bool ReadNumber(const std::string& text, long long* value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && stop == end;
}

// "name value" with exactly that name.
bool Field(const std::string& line, const std::string& name, std::string* value) {
  if (line.compare(0, name.size() + 1, name + " ") != 0) return false;
  *value = line.substr(name.size() + 1);
  return true;
}

bool ValidDigest(const std::string& digest) {
  if (digest == kUnknownDigest) return true;
  if (digest.size() != kRecordDigestHexSize) return false;
  return digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A record number (0..4294967295), or table 1216's three numbers.
bool ValidKey(const std::string& key, int table) {
  if (IsKeyedTable(table)) return key.find_first_not_of("0123456789.") == std::string::npos;
  uint32_t number = 0;
  const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  return error == std::errc() && stop == key.data() + key.size();
}

ScaleState Damaged(const std::string& what) {
  ScaleState state;
  state.why_unknown = "its state file is damaged (" + what + ")";
  return state;
}

}  // namespace

std::string StateFolder(const std::string& app_dir) {
  return WithSeparator(app_dir) + "sync-state" + char(platform::kPathSeparator);
}

std::string StatePath(const std::string& app_dir, int scale, int table) {
  return StateFolder(app_dir) + "scale" + std::to_string(scale) + "_" + std::to_string(table) +
         ".state";
}

std::string StateText(const ScaleState& state) {
  std::string text = std::string(kHeading) + "\n";
  text += "scale " + std::to_string(state.scale) + "\n";
  text += "table " + std::to_string(state.table) + "\n";
  text += "address " + state.address + "\n";
  text += "port " + std::to_string(state.port) + "\n";
  text += "records " + std::to_string(state.records.size()) + "\n";
  for (const auto& [key, digest] : state.records) text += key + " " + digest + "\n";
  return text + kEnd + "\n";
}

ScaleState ParseScaleState(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (text.empty() || text.back() != '\n') return Damaged("it does not end with a line end");
  const size_t kHead = 6;
  if (lines.size() < kHead + 1 || lines[0] != kHeading) return Damaged("no heading");
  ScaleState state;
  std::string value;
  long long number = 0;
  if (!Field(lines[1], "scale", &value) || !ReadNumber(value, &number)) return Damaged("scale");
  state.scale = int(number);
  if (!Field(lines[2], "table", &value) || !ReadNumber(value, &number)) return Damaged("table");
  state.table = int(number);
  if (!Field(lines[3], "address", &state.address)) return Damaged("address");
  if (!Field(lines[4], "port", &value) || !ReadNumber(value, &number)) return Damaged("port");
  state.port = int(number);
  long long count = 0;
  if (!Field(lines[5], "records", &value) || !ReadNumber(value, &count) || count < 0 ||
      size_t(count) != lines.size() - kHead - 1) {
    return Damaged("the record count");
  }
  for (size_t i = kHead; i + 1 < lines.size(); ++i) {
    const size_t blank = lines[i].find(' ');
    if (blank == 0 || blank == std::string::npos) return Damaged("line " + std::to_string(i + 1));
    const std::string digest = lines[i].substr(blank + 1);
    if (!ValidDigest(digest) || !ValidKey(lines[i].substr(0, blank), state.table)) {
      return Damaged("line " + std::to_string(i + 1));
    }
    state.records[lines[i].substr(0, blank)] = digest;
  }
  if (lines.back() != kEnd) return Damaged("no end line");
  if (state.records.size() != size_t(count)) return Damaged("a key twice");
  state.known = true;
  return state;
}

ScaleState LoadScaleState(const std::string& app_dir, int scale, int table,
                          const std::string& address, int port) {
  std::string text;
  ScaleState state;
  if (!platform::ReadWholeFile(platform::AnsiToUtf16(StatePath(app_dir, scale, table)), text)) {
    state.why_unknown = "no sync has recorded what it holds";
  } else {
    state = ParseScaleState(text);
    if (state.known && (state.scale != scale || state.table != table)) {
      state = Damaged("it names scale " + std::to_string(state.scale) + ", table " +
                      std::to_string(state.table));
    } else if (state.known && (state.address != address || state.port != port)) {
      state.known = false;
      state.why_unknown = "its address changed from " + state.address + ":" +
                          std::to_string(state.port) + " to " + address + ":" +
                          std::to_string(port);
      state.records.clear();
    }
  }
  state.scale = scale;
  state.table = table;
  state.address = address;
  state.port = port;
  return state;
}

bool SaveScaleState(const std::string& app_dir, const ScaleState& state) {
  const std::u16string path = platform::AnsiToUtf16(StatePath(app_dir, state.scale, state.table));
  if (!state.known) {
    (void)platform::DeleteFileAt(path);
    return !platform::FileExists(path);
  }
  if (!platform::CreateFolder(platform::AnsiToUtf16(StateFolder(app_dir)))) return false;
  return platform::ReplaceFileContents(path, StateText(state));
}

}  // namespace veltrax::tool
