// The converters of tables a host text file can be sent for (DataFormat 0),
// chosen by DataType at the job start. The list itself is
// records/converter_list.cpp: a table module adds one line there.
#pragma once

#include <cstdint>
#include <string>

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
using Converter = int32_t (*)(const ConverterInput& input);

// The table's converter, or nullptr when the table is not sent from a text
// file. Any thread.
Converter FindConverter(int32_t data_type);

// Tests put a converter of their own in front of the list (nullptr takes the
// override away); returns the override that was there before.
Converter OverrideConverterForTests(int32_t data_type, Converter converter);

// The built-in list (records/converter_list.cpp); nullptr for other tables.
Converter ListedConverter(int32_t data_type);

}  // namespace veltrax::records
