#include "veltrax/sync_state.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "platform/path_separator.h"
#include "veltrax/app_folder.h"
#include "veltrax/sync_digest.h"
#include "veltrax/sync_tables.h"

namespace veltrax::tool {
namespace {

// Compared whole, number included: after a change here, files written earlier read as damaged and
// their scales as unknown.
constexpr char kHeading[] = "veltrax sync state 1";
constexpr char kEnd[] = "end";

// The whole text must be one number: "12x", "+12" and a value too large for long long all fail,
// while "-5" passes.
bool ReadNumber(const std::string& text, long long* value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return !text.empty() && error == std::errc() && stop == end;
}

// "name value" with exactly that name.
bool Field(const std::string& line, const std::string& name, std::string* value) {
  // The blank is part of the comparison, so "ports 1" does not match "port". An empty value is
  // accepted.
  if (line.compare(0, name.size() + 1, name + " ") != 0) return false;
  *value = line.substr(name.size() + 1);
  return true;
}

// Only lower-case hex digits pass, besides the mark for unknown contents.
bool ValidDigest(const std::string& digest) {
  if (digest == kUnknownDigest) return true;
  if (digest.size() != kRecordDigestHexSize) return false;
  return digest.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A record number (0..4294967295), or table 1216's three numbers.
bool ValidKey(const std::string& key, int table) {
  if (SyncKeyOf(table) == records::SyncKey::KeyTriple) {
    return key.find_first_not_of("0123456789.") == std::string::npos;
  }
  uint32_t number = 0;
  const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  return error == std::errc() && stop == key.data() + key.size();
}

// Starts from a fresh state, so whatever the parser had read so far is dropped.
ScaleState Damaged(const std::string& what) {
  ScaleState state;
  state.why_unknown = "its state file is damaged (" + what + ")";
  return state;
}

}  // namespace

std::string StateFolder(const std::string& app_dir) {
  return WithSeparator(app_dir) + "sync-state" + char(platform::kPathSeparator);
}

// Scale 3 and table 1207 give scale3_1207.state in the state folder.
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
  // Room for the digest, a key of up to ten digits, the blank and the line end; longer keys only
  // make the text grow again.
  text.reserve(text.size() + state.records.size() * (kRecordDigestHexSize + 12));
  // The map gives its keys in string order, "10" before "9", which is the order the parser's
  // insertion hint suits.
  for (const auto& [key, digest] : state.records) {
    text.append(key).append(1, ' ').append(digest).append(1, '\n');
  }
  return text + kEnd + "\n";
}

ScaleState ParseScaleState(const std::string& text) {
  // next_line relies on this: with a final line end, its find cannot fail. Without one, end would
  // be npos, end + 1 would wrap to 0 and reading would start over.
  if (text.empty() || text.back() != '\n') return Damaged("it does not end with a line end");
  // Read in place: a sync of 255 scales reads millions of these lines.
  size_t at = 0;
  auto next_line = [&text, &at](std::string_view* line) {
    if (at >= text.size()) return false;
    const size_t end = text.find('\n', at);
    *line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string_view line;
  if (!next_line(&line) || line != kHeading) return Damaged("no heading");
  ScaleState state;
  std::string value;
  long long number = 0;
  // The order StateText writes. Index 2, the address, is the one field kept as text, so numbers[2]
  // stays 0.
  const char* const names[] = {"scale", "table", "address", "port", "records"};
  long long numbers[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    if (!next_line(&line) || !Field(std::string(line), names[i], &value)) return Damaged(names[i]);
    if (i == 2) {
      state.address = value;
    } else if (!ReadNumber(value, &number)) {
      return Damaged(names[i]);
    } else {
      numbers[i] = number;
    }
  }
  state.scale = int(numbers[0]);
  state.table = int(numbers[1]);
  state.port = int(numbers[3]);
  const long long count = numbers[4];
  if (count < 0) return Damaged("the record count");
  for (long long i = 0; i < count; ++i) {
    // The count must be exact. With 3 announced and 2 present, the third line read is "end", which
    // has no blank and fails as record 3; with 1 announced, the second record stands where the end
    // line is expected.
    if (!next_line(&line)) return Damaged("the record count");
    const size_t blank = line.find(' ');
    std::string key(line.substr(0, blank == std::string_view::npos ? 0 : blank));
    std::string digest(blank == std::string_view::npos ? "" : line.substr(blank + 1));
    if (key.empty() || !ValidDigest(digest) || !ValidKey(key, state.table)) {
      return Damaged("record " + std::to_string(i + 1));
    }
    const size_t before = state.records.size();
    // Keys in file order go in at the end without a search; another order still works, only
    // slower. A key already present adds nothing, which the unchanged size shows.
    state.records.emplace_hint(state.records.end(), std::move(key), std::move(digest));
    if (state.records.size() == before) return Damaged("a key twice");
  }
  if (!next_line(&line) || line != kEnd || at != text.size()) return Damaged("the end line");
  // Set only here, once the end line was found with no text after it.
  state.known = true;
  return state;
}

ScaleState LoadScaleState(platform::Env& env, const std::string& app_dir, int scale, int table,
                          const std::string& address, int port) {
  std::string text;
  ScaleState state;
  if (!env.ReadWholeFile(env.AnsiToUtf16(StatePath(app_dir, scale, table)), text)) {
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

bool SaveScaleState(platform::Env& env, const std::string& app_dir, const ScaleState& state) {
  const std::u16string path = env.AnsiToUtf16(StatePath(app_dir, state.scale, state.table));
  if (!state.known) {
    (void)env.DeleteFileAt(path);
    return !env.FileExists(path);
  }
  if (!env.CreateFolder(env.AnsiToUtf16(StateFolder(app_dir)))) return false;
  return env.ReplaceFileContents(path, StateText(state)).Ok();
}

}  // namespace veltrax::tool
