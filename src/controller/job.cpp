// The job's life and its settings: creation, the settings files read once,
// the language, and what the job lets go of when it ends. Its rows and
// reasons are in scale_rows.cpp, its reporter in row_state_reporter.cpp.
#include "controller/job.h"

#include <utility>

#include "controller/call_warnings.h"
#include "settings/config_ini.h"

namespace veltrax {

Job::Job(platform::Env& env) : env(env), reporter(std::make_shared<RowStateReporter>(*this)) {
  for (ScaleEntry& entry : rows) entry.Clear();
}

Job::~Job() {
  // A worker still running learns that its job is over now, not when its
  // wait for a scale ends.
  if (stop_signal) stop_signal->Raise();
  reporter->Detach();
  addresses.reset();
  if (!frame_file.empty()) (void)env.DeleteFileAt(frame_file);
  language.Release();
}

void Job::LoadLanguage() {
  WarnOfUtf8Mark(settings::ConfigPath(settings.application_path), false);
  WarnOfUtf8Mark(settings.application_path + std::u16string(kLanguageFileName), true);
  language.Load(env, settings.application_path);
}

void Job::OpenAddressFiles(std::u16string main_path, std::u16string new_path) {
  WarnOfUtf8Mark(main_path, false);
  if (!new_path.empty()) WarnOfUtf8Mark(new_path, false);
  addresses =
      std::make_unique<settings::AddressBook>(env, std::move(main_path), std::move(new_path));
  settings.plu_name2_off = !addresses->ReadPluName2Flag();
}

void Job::WarnOfUtf8Mark(const std::u16string& path, bool utf16_only) {
  if (env.BeginsWithUtf8Mark(path)) warnings.push_back(Utf8MarkWarning(path, utf16_only));
}

void Job::ReadSellByDateMode() {
  settings.sell_by_date_mode = settings::ReadSellByDateMode(env, settings.application_path);
}

void Job::LoadScaleSettings() {
  settings::ScaleSettings scale;
  if (addresses != nullptr) scale = addresses->LoadScaleSettings();
  settings.lan_mode = scale.lan_mode;
  settings.scale_password = scale.scale_password;
  settings.scale_id = scale.scale_id;
  settings.relay_host = scale.relay_host;
}

std::u16string Job::Translate(std::u16string_view source) { return language.Translate(source); }

}  // namespace veltrax
