// An Env for tests whose code page is a chosen one (e.g. "GBK") instead of
// the system's, so a test converts as a machine of that code page does
// whatever locale it runs in. Every other call goes to the Env it wraps,
// file paths included (they stay in the system's code page).
#pragma once

#include <string>

#include "platform/env_wrapper.h"

namespace veltrax::platform::testing {

class CodePageEnv : public EnvWrapper {
 public:
  // code_page as iconv names it. When the system cannot convert it, every
  // conversion keeps ASCII and marks the rest; Opened() tells.
  CodePageEnv(Env& target, std::string code_page);

  bool Opened() const { return opened_; }

  std::u16string AnsiToUtf16(std::string_view ansi) override;
  std::string Utf16ToAnsi(std::u16string_view text) override;
  std::string CodePageName() override { return code_page_; }

 private:
  std::string code_page_;
  bool opened_;
};

}  // namespace veltrax::platform::testing
