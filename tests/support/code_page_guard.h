// Fixes the code page for one test and restores the system's after it.
#pragma once

#include <string>

#include "platform/codepage.h"

namespace veltrax::testing {

class CodePageGuard {
 public:
  explicit CodePageGuard(const std::string& name) { platform::SetCodePageForTests(name); }
  ~CodePageGuard() { platform::SetCodePageForTests(""); }
  CodePageGuard(const CodePageGuard&) = delete;
  CodePageGuard& operator=(const CodePageGuard&) = delete;
};

}  // namespace veltrax::testing
