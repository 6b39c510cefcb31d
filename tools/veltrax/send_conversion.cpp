/*
 * Gathers what a table's converter needs from the application folder's settings, and names the
 * file its frames go to. Nothing is converted here; folder and file names come in as narrow text
 * and go out as UTF-16.
 */
#include "veltrax/send_conversion.h"

#include "platform/files.h"
#include "platform/system_env.h"
#include "settings/address_book.h"
#include "settings/config_ini.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {

records::ConverterInput SendConversion(const std::string& app_dir, const std::string& file,
                                       int table, int delete_flag,
                                       const std::u16string& frame_path) {
  const std::u16string folder = platform::SystemEnv().AnsiToUtf16(WithSeparator(app_dir));
  std::u16string second = folder + u"ScaleAddress_new.ini";
  // The second address book is optional; without the file its name is passed on empty.
  if (!platform::FileExists(second)) second.clear();
  const settings::AddressBook addresses(platform::SystemEnv(), folder + u"ScaleAddress.ini",
                                        second);

  records::ConverterInput input;
  input.host_data_path = platform::SystemEnv().AnsiToUtf16(file);
  input.frame_path = frame_path;
  input.data_type = table;
  input.delete_flag = delete_flag;
  input.sell_by_date_mode = settings::ReadSellByDateMode(platform::SystemEnv(), folder);
  // The setting says whether the name is on, the converter's field whether it is off, hence the
  // negation.
  input.plu_name2_off = !addresses.ReadPluName2Flag();
  return input;
}

std::u16string TmpFramePath(const std::string& app_dir, const char* purpose) {
  return platform::SystemEnv().AnsiToUtf16(WithSeparator(app_dir)) + u"tmp" +
         platform::kPathSeparator +
         platform::SystemEnv().AnsiToUtf16(std::string(purpose) + "-" +
                                           std::to_string(platform::SystemEnv().TickCount()) +
                                           ".dat");
}

}  // namespace veltrax::tool
