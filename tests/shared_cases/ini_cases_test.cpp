// The shared INI and code-page table against the POSIX platform layer, with
// the code page fixed to GBK as a Chinese Windows system's 936.
#include "shared_cases/ini_cases.h"

#include <gtest/gtest.h>

#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "support/temp_dir.h"

namespace veltrax {
namespace {

TEST(SharedIniCases, PosixLayerGivesTheWindowsAnswers) {
  platform::testing::CodePageEnv gbk(platform::SystemEnv(), "GBK");
  testing::TempDir dir;
  const std::vector<shared_cases::IniCase> cases = shared_cases::IniCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(shared_cases::RunIniCase(gbk, cases[i], dir.Path16(), i), cases[i].want)
        << cases[i].name;
  }
}

}  // namespace
}  // namespace veltrax
