#include "veltrax/send_conversion.h"

#include "platform/files.h"
#include "platform/system_env.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {

records::ConverterInput SendConversion(platform::Env& env, const std::string& app_dir,
                                       const std::string& file, int table, int delete_flag,
                                       const std::u16string& frame_path) {
  const std::u16string folder = env.AnsiToUtf16(WithSeparator(app_dir));
  std::u16string second = folder + u"ScaleAddress_new.ini";
  if (!env.FileExists(second)) second.clear();
  const settings::AddressBook addresses(env, folder + u"ScaleAddress.ini", second);

  records::ConverterInput input;
  input.host_data_path = env.AnsiToUtf16(file);
  input.frame_path = frame_path;
  input.data_type = table;
  input.delete_flag = delete_flag;
  input.sell_by_date_mode = settings::ReadSellByDateMode(env, folder);
  input.plu_name2_off = !addresses.ReadPluName2Flag();
  return input;
}

records::ConverterInput SendConversion(const std::string& app_dir, const std::string& file,
                                       int table, int delete_flag,
                                       const std::u16string& frame_path) {
  return SendConversion(platform::SystemEnv(), app_dir, file, table, delete_flag, frame_path);
}

std::u16string TmpFramePath(platform::Env& env, const std::string& app_dir, const char* purpose) {
  return env.AnsiToUtf16(WithSeparator(app_dir)) + u"tmp" + platform::kPathSeparator +
         env.AnsiToUtf16(std::string(purpose) + "-" + std::to_string(env.TickCount()) + ".dat");
}

std::u16string TmpFramePath(const std::string& app_dir, const char* purpose) {
  return TmpFramePath(platform::SystemEnv(), app_dir, purpose);
}

}  // namespace veltrax::tool
