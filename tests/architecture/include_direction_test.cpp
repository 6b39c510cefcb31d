// The layers of src/ point down: a file includes headers of its own folder
// or of the folders its layer may use, never above; and only the platform
// layer includes the system's headers. The layers and what each may use are
// written once, below; docs/ARCHITECTURE.md states the same lists, and a
// test here holds its table to them. The command-line host (tools/veltrax)
// includes only its interface to the library, listed here and in the same
// document, and the system's headers only in its posix/ and win32/ sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veltrax::testing {
namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string folder;
  std::vector<std::string> may_use;  // the folders below it that its files may include
};

// Top to bottom, each with what it may use.
const std::vector<Layer> kLayers = {
    {"exports",
     {"controller", "workers", "handoff", "records", "protocol", "transport", "settings",
      "platform"}},
    {"controller", {"handoff", "records", "protocol", "settings", "platform", "workers"}},
    {"workers", {"handoff", "records", "protocol", "transport", "platform"}},
    // a worker's job holds its route and its table's catalog entry
    {"handoff", {"records", "protocol", "platform"}},
    {"records", {"protocol", "platform"}},
    {"protocol", {"transport", "platform"}},
    {"transport", {"platform"}},
    {"settings", {"platform"}},
    {"platform", {}},  // and the system
};

// Includes that break a rule below and stand for now, each with a comment
// saying why, as "controller/x.cpp uses transport" or "handoff/y.h includes
// <unistd.h>"; the list only shrinks. None today.
const std::set<std::string> kKnownExceptions = {};

int LayerOf(const std::string& folder) {
  const auto it = std::find_if(kLayers.begin(), kLayers.end(),
                               [&](const Layer& layer) { return layer.folder == folder; });
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool MayUse(int layer, const std::string& folder) {
  const std::vector<std::string>& may_use = kLayers[layer].may_use;
  return std::find(may_use.begin(), may_use.end(), folder) != may_use.end();
}

// The C++ standard library's headers: what code outside the platform layer
// may include in angle brackets. Everything else in angle brackets is the
// system's, the platform layer's to include.
const std::set<std::string> kStandardHeaders = {"algorithm",
                                                "any",
                                                "array",
                                                "atomic",
                                                "bitset",
                                                "cassert",
                                                "cctype",
                                                "cerrno",
                                                "cfenv",
                                                "cfloat",
                                                "charconv",
                                                "chrono",
                                                "cinttypes",
                                                "climits",
                                                "clocale",
                                                "cmath",
                                                "codecvt",
                                                "complex",
                                                "condition_variable",
                                                "csetjmp",
                                                "csignal",
                                                "cstdarg",
                                                "cstddef",
                                                "cstdint",
                                                "cstdio",
                                                "cstdlib",
                                                "cstring",
                                                "ctime",
                                                "cuchar",
                                                "cwchar",
                                                "cwctype",
                                                "deque",
                                                "exception",
                                                "execution",
                                                "filesystem",
                                                "forward_list",
                                                "fstream",
                                                "functional",
                                                "future",
                                                "initializer_list",
                                                "iomanip",
                                                "ios",
                                                "iosfwd",
                                                "iostream",
                                                "istream",
                                                "iterator",
                                                "limits",
                                                "list",
                                                "locale",
                                                "map",
                                                "memory",
                                                "memory_resource",
                                                "mutex",
                                                "new",
                                                "numeric",
                                                "optional",
                                                "ostream",
                                                "queue",
                                                "random",
                                                "ratio",
                                                "regex",
                                                "scoped_allocator",
                                                "set",
                                                "shared_mutex",
                                                "sstream",
                                                "stack",
                                                "stdexcept",
                                                "streambuf",
                                                "string",
                                                "string_view",
                                                "system_error",
                                                "thread",
                                                "tuple",
                                                "type_traits",
                                                "typeindex",
                                                "typeinfo",
                                                "unordered_map",
                                                "unordered_set",
                                                "utility",
                                                "valarray",
                                                "variant",
                                                "vector"};

const fs::path kRoot = fs::path(VELTRAX_SOURCE_DIR);
const fs::path kSource = kRoot / "src";

// The folders of src/ that hold code: every one is a layer.
TEST(IncludeDirection, EveryFolderOfSrcIsALayer) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    EXPECT_NE(LayerOf(folder), -1) << "src/" << folder << " has no place in the layer order";
  }
}

struct Include {
  int line;
  std::string name;  // as written between the quotes or brackets
  bool system;       // in angle brackets
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, include))
      found.push_back({line, match[2].str(), match[1].str() == "<"});
  }
  return found;
}

// The C++ sources of src/, each with its path below src/ and its folder.
struct Source {
  fs::path path;
  std::string relative;
  std::string folder;
};

std::vector<Source> Sources() {
  std::vector<Source> sources;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path relative = entry.path().lexically_relative(kSource);
    sources.push_back({entry.path(), relative.generic_string(), relative.begin()->string()});
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.relative < b.relative; });
  return sources;
}

// The folder of a quoted include "folder/...", empty for one without.
std::string FolderOf(const Include& include) {
  const size_t slash = include.name.find('/');
  return include.system || slash == std::string::npos ? std::string()
                                                      : include.name.substr(0, slash);
}

TEST(IncludeDirection, NoFileIncludesALayerAboveItsOwn) {
  int files = 0;
  for (const Source& source : Sources()) {
    const int own_layer = LayerOf(source.folder);
    if (own_layer < 0) continue;  // reported by the test above
    ++files;
    for (const Include& include : IncludesOf(source.path)) {
      const std::string folder = FolderOf(include);
      if (folder.empty()) continue;
      const int layer = LayerOf(folder);
      EXPECT_NE(layer, -1) << source.relative << ":" << include.line << " includes from \""
                           << folder << "/\", which is no layer";
      EXPECT_GE(layer, own_layer) << source.relative << ":" << include.line << " (" << source.folder
                                  << ") includes " << folder << "/, a layer above it";
    }
  }
  EXPECT_GT(files, 100) << "the source tree was not found at " << kSource;
}

// Below is not enough: a layer uses only the folders its list names (the
// controller reaches the network through the workers, never the transport).
TEST(IncludeDirection, EveryLayerUsesOnlyWhatItMayUse) {
  for (const Source& source : Sources()) {
    const int own_layer = LayerOf(source.folder);
    if (own_layer < 0) continue;
    for (const Include& include : IncludesOf(source.path)) {
      const std::string folder = FolderOf(include);
      if (folder.empty() || folder == source.folder || LayerOf(folder) < 0) continue;
      if (kKnownExceptions.count(source.relative + " uses " + folder) != 0) continue;
      EXPECT_TRUE(MayUse(own_layer, folder))
          << source.relative << ":" << include.line << " (" << source.folder << ") includes "
          << include.name << ", but " << source.folder << "/ may use only what "
          << "docs/ARCHITECTURE.md lists for it";
    }
  }
}

// Inside a folder too the headers point one way: no two modules (a header
// and its .cpp) include each other's headers, so no pair of files is one
// module split in two.
TEST(IncludeDirection, NoTwoModulesOfAFolderIncludeEachOther) {
  // "folder/module" -> the modules of the same folder its files include.
  std::map<std::string, std::set<std::string>> uses;
  for (const Source& source : Sources()) {
    const std::string module = fs::path(source.relative).replace_extension().generic_string();
    for (const Include& include : IncludesOf(source.path)) {
      if (FolderOf(include) != source.folder) continue;
      const std::string used = fs::path(include.name).replace_extension().generic_string();
      if (used != module) uses[module].insert(used);
    }
  }
  for (const auto& [module, used] : uses) {
    for (const std::string& other : used) {
      const auto back = uses.find(other);
      if (module < other && back != uses.end() && back->second.count(module) != 0)
        ADD_FAILURE() << module << " and " << other << " include each other's headers";
    }
  }
  EXPECT_FALSE(uses.empty()) << "the source tree was not found at " << kSource;
}

TEST(IncludeDirection, OnlyThePlatformIncludesSystemHeaders) {
  for (const Source& source : Sources()) {
    if (source.folder == "platform") continue;
    for (const Include& include : IncludesOf(source.path)) {
      if (!include.system || kStandardHeaders.count(include.name) != 0) continue;
      if (kKnownExceptions.count(source.relative + " includes <" + include.name + ">") != 0)
        continue;
      ADD_FAILURE() << source.relative << ":" << include.line << " includes <" << include.name
                    << ">, a system header: only src/platform/ includes those";
    }
  }
}

// The rows of docs/ARCHITECTURE.md's table: "| `folder/` | holds | may use |".
std::vector<std::pair<std::string, std::string>> DocumentedMayUse() {
  std::vector<std::pair<std::string, std::string>> rows;
  std::ifstream in(kRoot / "docs" / "ARCHITECTURE.md");
  static const std::regex row(R"(^\|\s*`([a-z]+)/`\s*\|.*\|([^|]*)\|\s*$)");
  std::string text;
  while (std::getline(in, text)) {
    std::smatch match;
    if (std::regex_match(text, match, row)) rows.emplace_back(match[1].str(), match[2].str());
  }
  return rows;
}

// What a "may use" cell names: every layer below ("everything below"), or
// the layers it names as words.
std::vector<std::string> NamedLayers(int layer, const std::string& cell) {
  std::vector<std::string> named;
  if (cell.find("everything below") != std::string::npos) {
    for (size_t i = static_cast<size_t>(layer) + 1; i < kLayers.size(); ++i)
      named.push_back(kLayers[i].folder);
    return named;
  }
  static const std::regex word("[a-z]+");
  for (std::sregex_iterator it(cell.begin(), cell.end(), word), end; it != end; ++it) {
    if (LayerOf(it->str()) >= 0) named.push_back(it->str());
  }
  return named;
}

TEST(IncludeDirection, TheArchitectureStatesTheseLists) {
  const auto rows = DocumentedMayUse();
  std::vector<std::string> documented;
  for (const auto& [folder, cell] : rows) {
    documented.push_back(folder);
    const int layer = LayerOf(folder);
    ASSERT_GE(layer, 0) << "docs/ARCHITECTURE.md lists " << folder << "/, which is no layer";
    std::vector<std::string> stated = NamedLayers(layer, cell);
    std::vector<std::string> listed = kLayers[layer].may_use;
    std::sort(stated.begin(), stated.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(stated, listed) << folder << "/ may use, as docs/ARCHITECTURE.md states it:" << cell;
  }
  std::vector<std::string> layers;
  for (const Layer& layer : kLayers) layers.push_back(layer.folder);
  EXPECT_EQ(documented, layers) << "docs/ARCHITECTURE.md's table lists other layers, or in "
                                   "another order";
}

// What a layer may use lies below it.
TEST(IncludeDirection, EveryLayerMayUseOnlyLayersBelowIt) {
  for (size_t i = 0; i < kLayers.size(); ++i) {
    for (const std::string& folder : kLayers[i].may_use)
      EXPECT_GT(LayerOf(folder), static_cast<int>(i)) << kLayers[i].folder << " uses " << folder;
  }
}

// The command-line host's interface to the library: the only headers of
// src/ and include/ that a file of tools/veltrax may include, each with the
// files that alone may include it (none: any file). Written once here;
// docs/ARCHITECTURE.md's section on the host states the same list.
struct InterfaceHeader {
  std::string header;
  std::set<std::string> only_in;  // paths below tools/veltrax/
};

const std::vector<InterfaceHeader> kHostInterface = {
    {"veltrax.h", {}},
    {"exports/static_host.h", {}},
    {"platform/env.h", {}},
    {"platform/system_env.h", {"main.cpp"}},
    {"platform/path_separator.h", {}},
    {"platform/utf.h", {}},
    {"platform/view.h", {}},
    {"platform/headless_view.h", {}},
    {"settings/address_book.h", {}},
    {"settings/config_ini.h", {}},
    {"settings/scale_limits.h", {}},
    {"records/table_catalog.h", {}},
    {"records/converter.h", {}},
    {"records/host_data_file.h", {}},
    {"records/line_notes.h", {}},
    {"records/frame_records.h", {}},
    {"records/delete_request_list.h", {}},
    {"handoff/worker_state.h", {}},
    {"controller/scale_list_tokens.h", {}},
    {"controller/normalize_ip.h", {"scale_status.cpp"}},
    {"protocol/connection_probe.h", {"scale_status.cpp"}},
};

// Includes of the host that break its interface and stand for now, each as
// "file includes header", with the reason; the list only shrinks, and a
// test below fails for an entry no file needs any more.
const std::set<std::string> kHostExceptions = {};

const fs::path kHost = kRoot / "tools" / "veltrax";

// The host's C++ sources, by their paths below tools/veltrax/.
std::vector<std::pair<std::string, fs::path>> HostSources() {
  std::vector<std::pair<std::string, fs::path>> sources;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kHost)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in")) continue;
    sources.emplace_back(entry.path().lexically_relative(kHost).generic_string(), entry.path());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

// A quoted include of the library's: any but the host's own ("veltrax/...").
bool IsLibraryInclude(const Include& include) {
  return !include.system && include.name.rfind("veltrax/", 0) != 0;
}

const InterfaceHeader* InterfaceEntry(const std::string& header) {
  for (const InterfaceHeader& entry : kHostInterface) {
    if (entry.header == header) return &entry;
  }
  return nullptr;
}

TEST(HostInterface, TheHostIncludesOnlyItsInterfaceToTheLibrary) {
  int files = 0;
  for (const auto& [relative, path] : HostSources()) {
    ++files;
    for (const Include& include : IncludesOf(path)) {
      if (!IsLibraryInclude(include)) continue;
      if (kHostExceptions.count(relative + " includes " + include.name) != 0) continue;
      const InterfaceHeader* entry = InterfaceEntry(include.name);
      EXPECT_NE(entry, nullptr) << "tools/veltrax/" << relative << ":" << include.line
                                << " includes " << include.name
                                << ", which is not in the host's interface to the library";
      if (entry != nullptr && !entry->only_in.empty()) {
        EXPECT_EQ(entry->only_in.count(relative), 1u)
            << "tools/veltrax/" << relative << ":" << include.line << " includes " << include.name
            << ", which only some files of the host may include";
      }
    }
  }
  EXPECT_GT(files, 20) << "the host's sources were not found at " << kHost;
}

// Exact both ways: every header of the interface is one the host includes,
// and every exception is one a file still makes.
TEST(HostInterface, EveryHeaderOfTheInterfaceAndEveryExceptionIsUsed) {
  std::set<std::string> included, made;
  for (const auto& [relative, path] : HostSources()) {
    for (const Include& include : IncludesOf(path)) {
      if (!IsLibraryInclude(include)) continue;
      included.insert(include.name);
      made.insert(relative + " includes " + include.name);
    }
  }
  for (const InterfaceHeader& entry : kHostInterface) {
    EXPECT_EQ(included.count(entry.header), 1u)
        << entry.header << " is in the host's interface, but no file of it includes it";
  }
  for (const std::string& exception : kHostExceptions) {
    EXPECT_EQ(made.count(exception), 1u) << "no file needs the exception \"" << exception << "\"";
  }
}

// The host reaches the system in its posix/ and win32/ sides only.
TEST(HostInterface, OnlyTheHostsSystemSidesIncludeSystemHeaders) {
  for (const auto& [relative, path] : HostSources()) {
    if (relative.rfind("posix/", 0) == 0 || relative.rfind("win32/", 0) == 0) continue;
    for (const Include& include : IncludesOf(path)) {
      if (!include.system || kStandardHeaders.count(include.name) != 0) continue;
      ADD_FAILURE() << "tools/veltrax/" << relative << ":" << include.line << " includes <"
                    << include.name << ">, a system header: only posix/ and win32/ include those";
    }
  }
}

// The rows of the table in docs/ARCHITECTURE.md's section on the host:
// "| `header` | what the host takes from it | files |", the files "any" or
// each in backquotes.
std::vector<InterfaceHeader> DocumentedInterface() {
  std::vector<InterfaceHeader> rows;
  std::ifstream in(kRoot / "docs" / "ARCHITECTURE.md");
  static const std::regex row(R"(^\|\s*`([a-z_/]+\.h)`\s*\|[^|]*\|([^|]*)\|\s*$)");
  static const std::regex file("`([^`]+)`");
  bool in_section = false;
  std::string text;
  while (std::getline(in, text)) {
    if (text.rfind("## ", 0) == 0) in_section = text == "## The command-line host";
    std::smatch match;
    if (!in_section || !std::regex_match(text, match, row)) continue;
    InterfaceHeader entry{match[1].str(), {}};
    const std::string files = match[2].str();
    for (std::sregex_iterator it(files.begin(), files.end(), file), end; it != end; ++it)
      entry.only_in.insert((*it)[1].str());
    rows.push_back(entry);
  }
  return rows;
}

TEST(HostInterface, TheArchitectureStatesTheInterface) {
  const std::vector<InterfaceHeader> documented = DocumentedInterface();
  ASSERT_FALSE(documented.empty())
      << "docs/ARCHITECTURE.md has no table of the host's interface under \"## The command-line "
         "host\"";
  std::vector<std::string> stated, listed;
  for (const InterfaceHeader& entry : documented) {
    stated.push_back(entry.header);
    const InterfaceHeader* listed_entry = InterfaceEntry(entry.header);
    if (listed_entry != nullptr) {
      EXPECT_EQ(entry.only_in, listed_entry->only_in)
          << "the files that may include " << entry.header << ", as docs/ARCHITECTURE.md says";
    }
  }
  for (const InterfaceHeader& entry : kHostInterface) listed.push_back(entry.header);
  EXPECT_EQ(stated, listed) << "docs/ARCHITECTURE.md lists another interface, or in another order";
}

}  // namespace
}  // namespace veltrax::testing
