// The system's side on Windows: the shared forwards, and the system's ANSI
// code page (CP_ACP), the one every 8-bit text of the host is in.
#include <windows.h>

#include "platform/system_env.h"
#include "platform/system_env_base.h"

namespace veltrax::platform {
namespace {

class Win32Env final : public SystemEnvBase {
 public:
  std::u16string AnsiToUtf16(std::string_view ansi) override {
    if (ansi.empty()) return {};
    const int size = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, reinterpret_cast<LPWSTR>(&out[0]), n);
    return out;
  }

  std::string Utf16ToAnsi(std::u16string_view text) override {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const LPCWSTR wide = reinterpret_cast<LPCWSTR>(text.data());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, size, &out[0], n, nullptr, nullptr);
    return out;
  }

  std::string CodePageName() override { return "CP" + std::to_string(GetACP()); }
};

}  // namespace

Env& SystemEnv() { return SystemSideOnce<Win32Env>(); }

}  // namespace veltrax::platform
