/*
 * Writes the files a transfer call finds in its host folder and builds a job with its dialog on
 * top of them. Language files have to be written before MakeCall, which loads the language and
 * opens the address file while it builds the call.
 */
#include "support/transfer_fixture.h"

#include <utility>

#include "platform/profile_ini.h"
#include "platform/system_env.h"
#include "platform/view.h"

namespace veltrax::testing {

HostFolder::HostFolder(const std::string& scale_address_ini) {
  if (!scale_address_ini.empty()) dir_.Write("ScaleAddress.ini", scale_address_ini);
}

void HostFolder::SetLanguage(int index) const {
  // This makes a single character, so index must be 0 to 9; 2 gives the digit "2".
  const std::u16string digit(1, static_cast<char16_t>(u'0' + index));
  dir_.Write("config.ini", Utf16LeBytes(u"[System]\r\nLanguage=" + digit + u"\r\n", true));
}

void HostFolder::WriteLanguageIni(const std::u16string& text) const {
  dir_.Write("Language.ini", Utf16LeBytes(text, true));
}

std::unique_ptr<CallJob> HostFolder::MakeCall() const { return MakeCall(platform::SystemEnv()); }

std::unique_ptr<CallJob> HostFolder::MakeCall(platform::Env& env) const {
  return MakeCall(env, platform::CreateView());
}

std::unique_ptr<CallJob> HostFolder::MakeCall(platform::Env& env,
                                              std::shared_ptr<platform::View> view) const {
  auto call = std::make_unique<CallJob>(env);
  call->job.settings.application_path = dir_.Path16();
  call->job.LoadLanguage();
  call->job.OpenAddressFiles(dir_.Path16() + u"ScaleAddress.ini", u"");
  // The dialog comes last because it is built on the prepared job. That job lives in the heap
  // object call owns, so its address stays the same when call is returned.
  call->dialog = std::make_unique<TransferDialog>(std::move(view), call->job);
  return call;
}

std::u16string HostFolder::AddressValue(const std::u16string& section,
                                        const std::u16string& key) const {
  return platform::ProfileIni(platform::SystemEnv(), dir_.Path16() + u"ScaleAddress.ini")
      .ReadString(section, key, u"<absent>");
}

}  // namespace veltrax::testing
