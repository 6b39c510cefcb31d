// Shared helpers of the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "support/temp_dir.h"

namespace veltrax::fuzz {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s at %s:%d\n", what, file, line);
  // Flushed first because abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

platform::Env& FuzzEnv() {
  // Built on the first call and shared by all later ones.
  static platform::testing::CodePageEnv env(platform::SystemEnv(), "GBK");
  return env;
}

namespace {
// Lives until exit; its destructor removes the folder.
testing::TempDir& Scratch() {
  // A failed check ends in abort, which skips static destructors, so the folder then stays on
  // disk.
  static testing::TempDir dir;
  return dir;
}
}  // namespace

const std::string& ScratchFolder() { return Scratch().Path(); }

// Widens char by char, which is right for ASCII names only. An empty name gives the folder itself.
std::u16string ScratchPath16(const std::string& name) {
  return Scratch().Path16() + std::u16string(name.begin(), name.end());
}

void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  // Truncating keeps a shorter input from leaving the previous one's tail. The stream closes on
  // return, so the file can be reopened at once.
  std::ofstream out(Scratch().File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadScratchFile(const std::string& name) { return Scratch().Read(name); }

bool IsWellFormedUtf16(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The bounds test comes first, so a high surrogate at the end fails without reading past it.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      // Steps over the low half: D83D DE00 passes as one pair.
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace veltrax::fuzz
