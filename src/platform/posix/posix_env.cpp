// The system's side on POSIX: the shared forwards, and the code page of the
// process's locale through iconv.
#include "platform/posix/codepage_posix.h"
#include "platform/system_env.h"
#include "platform/system_env_base.h"

namespace veltrax::platform {
namespace {

class PosixEnv final : public SystemEnvBase {
 public:
  std::u16string AnsiToUtf16(std::string_view ansi) override { return platform::AnsiToUtf16(ansi); }
  std::string Utf16ToAnsi(std::u16string_view text) override { return platform::Utf16ToAnsi(text); }
  std::string CodePageName() override { return platform::CodePageName(); }
};

}  // namespace

Env& SystemEnv() { return SystemSideOnce<PosixEnv>(); }

}  // namespace veltrax::platform
