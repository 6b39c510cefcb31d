/*
 * Converts text in both directions through the code page named at construction, using the POSIX
 * conversion helpers.
 */
#include "platform/testing/code_page_env.h"

#include <utility>

#include "platform/posix/codepage_posix.h"

namespace veltrax::platform::testing {

// opened_ is computed from the member because the parameter has been moved from by then;
// code_page_ must therefore stay declared before opened_.
CodePageEnv::CodePageEnv(Env& target, std::string code_page)
    : EnvWrapper(target), code_page_(std::move(code_page)), opened_(CodePageOpens(code_page_)) {}

std::u16string CodePageEnv::AnsiToUtf16(std::string_view ansi) {
  return AnsiToUtf16In(code_page_, ansi);
}

std::string CodePageEnv::Utf16ToAnsi(std::u16string_view text) {
  return Utf16ToAnsiIn(code_page_, text);
}

}  // namespace veltrax::platform::testing
