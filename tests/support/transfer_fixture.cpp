#include "support/transfer_fixture.h"

#include "platform/profile_ini.h"
#include "platform/system_env.h"
#include "platform/view.h"

namespace veltrax::testing {

HostFolder::HostFolder(const std::string& scale_address_ini) {
  if (!scale_address_ini.empty()) dir_.Write("ScaleAddress.ini", scale_address_ini);
}

void HostFolder::SetLanguage(int index) const {
  const std::u16string digit(1, static_cast<char16_t>(u'0' + index));
  dir_.Write("config.ini", Utf16LeBytes(u"[System]\r\nLanguage=" + digit + u"\r\n", true));
}

void HostFolder::WriteLanguageIni(const std::u16string& text) const {
  dir_.Write("Language.ini", Utf16LeBytes(text, true));
}

std::unique_ptr<TransferDialog> HostFolder::MakeDialog() const {
  auto dialog = std::make_unique<TransferDialog>(platform::SystemEnv(), platform::CreateView());
  dialog->ApplicationPath = dir_.Path16();
  dialog->LoadLanguage();
  dialog->OpenAddressFiles(dir_.Path16() + u"ScaleAddress.ini", u"");
  return dialog;
}

std::u16string HostFolder::AddressValue(const std::u16string& section,
                                        const std::u16string& key) const {
  return platform::ProfileIni(dir_.Path16() + u"ScaleAddress.ini")
      .ReadString(section, key, u"<absent>");
}

}  // namespace veltrax::testing
