// What a table's send converter is given and returns. Which table has a
// converter is written in records/table_catalog.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"
#include "records/escape_marks.h"
#include "records/frame_file_result.h"

namespace veltrax::records {

class LineNotes;

// What a converter is given: the paths, the job and the controller settings.
struct ConverterInput {
  std::u16string host_data_path;  // the host's data file
  std::u16string frame_path;      // TempFilePath, created or emptied
  int32_t data_type = 0;
  int32_t delete_flag = 0;  // table 1207: 1 makes the frames delete orders
  int32_t price_decimals = 2;
  bool sell_by_date_mode = true;
  bool plu_name2_off = false;
  EscapeReplaceMode escape_replace = EscapeReplaceMode::ReplaceAllIgnoreCase;
  // A check's notes of every line (what the send refuses or changes); null
  // in a send, which notes nothing.
  LineNotes* notes = nullptr;
};

// Frames written (0 or more), kHostFileNotOpened or kFrameFileFailed, with
// the error of the file that failed. The files, the clock and the code page
// are env's.
using Converter = FrameFileResult (*)(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
