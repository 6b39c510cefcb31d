#include "veltrax/send_conversion.h"

#include "settings/config_ini.h"
#include "veltrax/address_books.h"
#include "veltrax/app_folder.h"

namespace veltrax::tool {

records::ConverterInput SendConversion(platform::Env& env, const std::string& app_dir,
                                       const std::string& file, int table, int delete_flag,
                                       const std::u16string& frame_path) {
  const AddressBooks addresses(env, app_dir);
  records::ConverterInput input;
  input.host_data_path = env.AnsiToUtf16(file);
  input.frame_path = frame_path;
  input.data_type = table;
  input.delete_flag = delete_flag;
  input.sell_by_date_mode =
      settings::ReadSellByDateMode(env, env.AnsiToUtf16(WithSeparator(app_dir)));
  input.plu_name2_off = !addresses.book.ReadPluName2Flag();
  return input;
}

std::u16string TmpFramePath(platform::Env& env, const std::string& app_dir, const char* purpose) {
  return env.AnsiToUtf16(TmpFileName(env, app_dir, purpose, ".dat"));
}

}  // namespace veltrax::tool
