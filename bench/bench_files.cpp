/*
 * Builds item host files as byte strings, writes and reads whole files, and keeps one scratch
 * folder for the process. ItemFile asks ItemLine for each line and then encodes it, putting the
 * two CJK characters in place of an @ marker. The folder is made on the first ScratchFolder call
 * and deleted with its contents when statics are destroyed.
 */
#include "bench_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace veltrax::bench {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veltrax-bench-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) std::abort();
    path = pattern + "/";
  }
  ~Scratch() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// GBK bytes of two CJK characters and their UTF-16 units.
const char kGbkName[] = "\xC5\xA3\xC4\xCC";
const char16_t kUtf16Name[] = u"\u725B\u5976";

// The @ stands for the CJK name and is replaced in ItemFile, so no other field may contain one.
std::string ItemLine(int i, bool cjk) {
  std::ostringstream line;
  line << (i + 1) << ",ITEM" << (i % 100000) << ",0,21," << (cjk ? "@" : "Whole milk ") << i
       << ",19.99,0.00,1,2,0,0,0,0,0,10,0,0,each,1,0,7,2036-06-01,0,1,3,2036-06-02 08:30:00,"
          "0,0,0,2036-06-03,100,0,2036-07-01 00:00:00,2036-07-02 12:00:00,5.00,1,0,1,0,,"
          "Fresh daily\r\n";
  return line.str();
}

}  // namespace

std::string ScratchFolder() {
  static Scratch scratch;
  return scratch.path;
}

std::u16string Widen(const std::string& ascii) {
  // Copies char by char without decoding, so only ASCII comes out right.
  return std::u16string(ascii.begin(), ascii.end());
}

std::string ItemFile(int lines, bool utf16) {
  std::string out;
  if (utf16) out = "\xFF\xFE";
  for (int i = 0; i < lines; ++i) {
    const bool cjk = i % 10 == 0;
    const std::string line = ItemLine(i, cjk);
    for (char c : line) {
      if (c == '@') {
        if (!utf16) {
          out += kGbkName;
        } else {
          for (char16_t u : std::u16string(kUtf16Name)) {
            // Low byte first: 0x725B is written as 5B 72.
            out.push_back(static_cast<char>(u & 0xFF));
            out.push_back(static_cast<char>(u >> 8));
          }
        }
      } else if (utf16) {
        out.push_back(c);
        out.push_back('\0');
      } else {
        out.push_back(c);
      }
    }
  }
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veltrax::bench
