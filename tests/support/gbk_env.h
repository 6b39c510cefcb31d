// The system's side with its code page fixed to GBK, as a Chinese Windows
// system's 936 is: for the tests whose 8-bit texts are GBK whatever the
// locale the suite runs in. One for the whole test program; it keeps no
// state of its own.
#pragma once

#include "platform/system_env.h"
#include "platform/testing/code_page_env.h"
#include "records/line_context.h"

namespace veltrax::testing {

inline platform::testing::CodePageEnv& GbkEnv() {
  static platform::testing::CodePageEnv env(platform::SystemEnv(), "GBK");
  return env;
}

// What a line writer is told in the tests of GBK records: the flag, no day
// (a writer that needs one is given it), and GBK.
inline records::LineContext GbkLineContext(bool plu_name2_off = false) {
  return records::LineContext{plu_name2_off, {}, &GbkEnv()};
}

}  // namespace veltrax::testing
