/*
 * Makes a randomly named folder for one test, reads and writes files in it as raw bytes, and
 * deletes it with its contents at the end. The path is kept as a string ending in the separator,
 * so a file's path is plain concatenation.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/utf.h"

namespace veltrax::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (;;) {
    std::ostringstream name;
    name << "veltrax-test-" << std::hex << gen();
    fs::path p = fs::temp_directory_path() / name.str();
    std::error_code ec;
    // True only when this call made the folder; a name already taken gives false and another is
    // drawn.
    if (fs::create_directory(p, ec)) {
      path_ = p.string() + static_cast<char>(fs::path::preferred_separator);
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Filesystem errors land in ec instead of being thrown out of the destructor.
  fs::remove_all(fs::path(path_), ec);
}

std::u16string TempDir::Path16() const { return platform::Utf8ToUtf16(path_); }

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p(File(name));
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(fs::path(File(name))); }

std::string Utf16LeBytes(const std::u16string& text, bool with_bom) {
  std::string out;
  if (with_bom) out += "\xFF\xFE";
  for (char16_t c : text) {
    // Low byte first, whatever the host's byte order: u'A' (0x0041) becomes 41 00.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

}  // namespace veltrax::testing
