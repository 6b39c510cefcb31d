// ini_cases: the shared INI and code-page table against the Windows platform
// layer (the system's profile API and code page), run under Wine with code
// page 936. One line per case; exits 0 when every case gives its answer.
//
//   ini_cases FOLDER      (a Windows path; each case works in a subfolder)
#include <windows.h>

#include <cstdio>
#include <string>

#include "shared_cases/ini_cases.h"

namespace {

std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ini_cases FOLDER\n");
    return 2;
  }
  std::printf("code page %u\n", GetACP());
  std::string folder = argv[1];
  if (folder.back() != '\\') folder += '\\';
  CreateDirectoryA(folder.c_str(), nullptr);
  // The folder is ASCII, so a plain widening keeps it.
  const std::u16string dir(folder.begin(), folder.end());
  const auto cases = veltrax::shared_cases::IniCases();
  int failed = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::u16string got = veltrax::shared_cases::RunIniCase(cases[i], dir, i);
    const bool ok = got == cases[i].want;
    if (!ok) ++failed;
    std::printf("  %s %s", ok ? "ok  " : "FAIL", cases[i].name);
    if (!ok)
      std::printf(": got \"%s\", want \"%s\"", Printable(got).c_str(),
                  Printable(cases[i].want).c_str());
    std::printf("\n");
  }
  std::printf("%d of %u cases gave the shared answer\n", static_cast<int>(cases.size()) - failed,
              static_cast<unsigned>(cases.size()));
  return failed == 0 ? 0 : 1;
}
