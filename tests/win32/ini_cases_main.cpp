// ini_cases: the shared INI and code-page table against the Windows platform
// layer (the system's profile API and code page), run under Wine with code
// page 936. One line per case; exits 0 when every case gives its answer.
//
//   ini_cases FOLDER      (a Windows path; each case works in a subfolder)
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/system_env.h"
#include "shared_cases/ini_cases.h"
#include "support/printable_text.h"

using veltrax::testing::Printable;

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
    const std::u16string got =
        veltrax::shared_cases::RunIniCase(veltrax::platform::SystemEnv(), cases[i], dir, i);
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
