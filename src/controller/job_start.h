// Starting a job: rows, frame file and one worker per usable row. Run on the
// dialog's thread after the address files are open; each returns 0 when the
// job runs or a negative start code (the call then returns it at once).
#pragma once

#include <cstdint>
#include <string>

#include "controller/Unit_FrmTransfer.h"

namespace veltrax {

int32_t StartSend(TFrmTransfer& dialog, const std::string& scale_no_list, int32_t data_type,
                  const std::string& data_file_name, int32_t data_format, int32_t delete_flag);
int32_t StartReceive(TFrmTransfer& dialog, int32_t scale_no, int32_t data_type, int32_t from_no,
                     int32_t to_no, const std::string& dest_file_name);
int32_t StartDelete(TFrmTransfer& dialog, const std::string& scale_no_list, int32_t data_type,
                    int32_t from_no, int32_t to_no);

}  // namespace veltrax
