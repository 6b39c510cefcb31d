// ProfileIni on Windows is the system's profile API itself.
#include <windows.h>

#include "platform/profile_ini.h"
#include "platform/win32/system_error_text.h"

namespace veltrax::platform {
namespace {

constexpr DWORD kBufferUnits = 2048;

LPCWSTR Wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

}  // namespace

std::u16string ProfileIni::ReadString(const std::u16string& section, const std::u16string& key,
                                      const std::u16string& fallback) const {
  // The fallback goes in as the API's default, so an absent key gives it and
  // a present but empty one gives an empty text.
  char16_t buffer[kBufferUnits] = {};
  const DWORD n =
      GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback),
                               reinterpret_cast<LPWSTR>(buffer), kBufferUnits, Wide(path_));
  return std::u16string(buffer, n);
}

bool ProfileIni::WriteString(const std::u16string& section, const std::u16string& key,
                             const std::u16string& value) const {
  last_write_error_.clear();
  if (WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(path_)) != 0) {
    return true;
  }
  last_write_error_ = SystemErrorText(GetLastError());
  return false;
}

bool ProfileIni::WriteStrings(const std::vector<ProfileEdit>& edits) const {
  bool ok = true;
  std::string first_error;
  for (const ProfileEdit& edit : edits) {
    if (!WriteString(edit.section, edit.key, edit.value) && ok) {
      ok = false;
      first_error = last_write_error_;
    }
  }
  last_write_error_ = first_error;
  return ok;
}

}  // namespace veltrax::platform
