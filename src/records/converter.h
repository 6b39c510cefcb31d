// What a table's send converter is given and returns. Which table has a
// converter is written in records/table_catalog.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"
#include "records/escape_marks.h"

namespace veltrax::records {

// What a converter is given: the paths, the job and the controller settings.
struct ConverterInput {
  std::u16string HostDataPath;  // the host's data file
  std::u16string FramePath;     // TempFilePath, created or emptied
  int32_t DataType = 0;
  int32_t DeleteFlag = 0;  // table 1207: 1 makes the frames delete orders
  int32_t PriceDecimals = 2;
  bool SellByDateMode = true;
  bool PluName2Off = false;
  EscapeReplaceMode EscapeReplace = EscapeReplaceMode::ReplaceAllIgnoreCase;
};

// Frames written (0 or more), kHostFileNotOpened (-1) or kFrameFileFailed
// (-2), as in records/frame_packing.h.
// The files, the clock and the code page are env's.
using Converter = int32_t (*)(platform::Env& env, const ConverterInput& input);

}  // namespace veltrax::records
