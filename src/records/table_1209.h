// Table 1209: numbered long texts of up to 500 UTF-16 units, in which a line
// break (U+000A) and a second control mark (U+001A) travel as "[<br>]" and
// "[<pr>]" in host and received lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/converter.h"
#include "records/escape_marks.h"
#include "records/host_data_file.h"

namespace veltrax::records {

namespace table1209 {
inline constexpr size_t kRecordNo = 0;  // int32
inline constexpr size_t kLongText = 4;  // UTF-16 text, 500 units
inline constexpr size_t kLongTextSize = 1000;
inline constexpr uint16_t kRecordSize = 1004;
static_assert(kLongText == kRecordNo + 4);
static_assert(kRecordSize == kLongText + kLongTextSize);

// The number ahead of the first comma, counted untrimmed: a longer one
// rejects the line. An 8-bit line allows only eight bytes.
inline constexpr size_t kMaxNumberBytes = 8;
inline constexpr size_t kMaxNumberUnits = 16;
}  // namespace table1209

// Fills the all-zero 1004-byte record from one host line: the number before
// the first comma, the rest of the line as the text with its marks decoded
// (by mode). False for a line without a comma or with a number over the limit.
bool ParseTable1209Line(const HostLine& line, uint8_t* record,
                        EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase);

// One received record of size bytes (any size: the text is what lies behind
// the number, at most 500 units; missing bytes read as zero) to "number,text",
// the text trimmed, with "[<pr>]", "[<2C>]" and "[<br>]" for its marks.
std::u16string WriteTable1209Line(const uint8_t* record, size_t size);

// One frame per accepted line. Frames written, -1 when the host data file
// does not open, -2 when the frame file cannot be created or written whole.
FrameFileResult ConvertTable1209(platform::Env& env, const ConverterInput& input);

// A received line (no line end) as the host data line that a send turns
// into the same record: the number, then the text to the end of the line
// with its commas as they stand; its line-feed and U+001A marks stay, since
// a send decodes them. A line without a comma stays as it is.
std::u16string HostFormOfTable1209Line(const std::u16string& received, bool plu_name2_off);

}  // namespace veltrax::records
