// The layers of src/ point down: a file includes headers of its own folder
// or of folders below it, never above. The order below is the one place the
// layers are written; docs/ARCHITECTURE.md explains what each one is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace veltrax::testing {
namespace {

namespace fs = std::filesystem;

// Top to bottom.
const std::vector<std::string> kLayers = {"exports",   "controller", "workers",
                                          "job",       "records",    "protocol",
                                          "transport", "settings",   "platform"};

int LayerOf(const std::string& folder) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

const fs::path kSource = fs::path(VELTRAX_SOURCE_DIR) / "src";

// The folders of src/ that hold code: every one is a layer.
TEST(IncludeDirection, EveryFolderOfSrcIsALayer) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    EXPECT_NE(LayerOf(folder), -1) << "src/" << folder << " has no place in the layer order";
  }
}

// What a file includes from a folder that is a layer: the quoted includes
// "folder/...".
struct Include {
  int line;
  std::string folder;
};

std::vector<Include> LayerIncludes(const fs::path& file) {
  static const std::regex quoted(R"(^\s*#\s*include\s*"([A-Za-z0-9_\-]+)/)");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, quoted)) found.push_back({line, match[1].str()});
  }
  return found;
}

TEST(IncludeDirection, NoFileIncludesALayerAboveItsOwn) {
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const fs::path relative = entry.path().lexically_relative(kSource);
    const std::string own = relative.begin()->string();
    const int own_layer = LayerOf(own);
    if (own_layer < 0) continue;  // reported by the test above
    ++files;
    for (const Include& include : LayerIncludes(entry.path())) {
      const int layer = LayerOf(include.folder);
      EXPECT_NE(layer, -1) << relative.string() << ":" << include.line << " includes from \""
                           << include.folder << "/\", which is no layer";
      EXPECT_GE(layer, own_layer) << relative.string() << ":" << include.line << " (" << own
                                  << ") includes " << include.folder << "/, a layer above it";
    }
  }
  EXPECT_GT(files, 100) << "the source tree was not found at " << kSource;
}

}  // namespace
}  // namespace veltrax::testing
