// What a send job hands a table's converter, made from the application
// folder's settings as the job start makes it, for the commands that convert
// without sending (check, convert, sync).
#pragma once

#include <string>

#include "platform/env.h"
#include "records/converter.h"

namespace veltrax::tool {

// The converter's input for a send of table from file into frame_path, with
// the folder's PluName2Flag and ThirdSoftSellByDateMode read through env.
// app_dir: an existing folder.
records::ConverterInput SendConversion(platform::Env& env, const std::string& app_dir,
                                       const std::string& file, int table, int delete_flag,
                                       const std::u16string& frame_path);

// A fresh frame file name in the folder's tmp/.
std::u16string TmpFramePath(platform::Env& env, const std::string& app_dir, const char* purpose);

}  // namespace veltrax::tool
