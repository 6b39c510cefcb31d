// Table 1207, the item table: the host line parser and the converter of a
// send job, and the line writer of a receive job. The record layout is in
// records/table_1207_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/local_date_time.h"
#include "records/converter.h"
#include "records/host_data_file.h"
#include "records/line_context.h"
#include "records/send_codecs.h"

namespace veltrax::records {

// The controller settings that shape a parsed item record; fixed for a job.
struct ItemLineOptions {
  bool plu_name2_off = false;     // true: the extended layout (Decimal8 to 12)
  bool sell_by_date_mode = true;  // true: Flag24/28/32 forced to 1, Flag25/29/33 to 0
  int price_decimals = kPriceDecimals;
  // The moment the conversion began: where a date field is empty or not a
  // date, and the floor of every date sent.
  platform::LocalDateTime now;
};

// Fills record (at least 480 bytes, all zero on entry) from one host line in
// either mode. Rejects a line that ends before field 45. Name2 is stored in
// the record's tail (offset 180 or 200), which a frame never carries.
// Any thread; no state.
bool ParseItemLine(const HostLine& line, uint8_t* record, const ItemLineOptions& options);

// The received line of 47 columns, UTF-16, without a line end. A record
// shorter than 480 bytes is read as if zero-filled to 480; the context
// gives the layout flag, the day an invalid date becomes and the code page
// of Text2. Any thread.
std::u16string WriteItemLine(const uint8_t* record, size_t size, const LineContext& context);

// The send converter: seven records of 180 (standard) or 200 (extended)
// bytes per frame, OpDelete frames when DeleteFlag is exactly 1. Frames
// written, -1 (host data file not opened) or -2 (frame file failed).
FrameFileResult ConvertTable1207(platform::Env& env, const ConverterInput& input);

// A received line (no line end) as the host data line that a send turns
// into the same item: the 47 columns without the second choice (column 46),
// which a host line does not carry, and in the standard layout
// (plu_name2_off false) without Decimal8 to Decimal12 (columns 8 to 12),
// which its lines lack. A line of fewer columns stays as it is.
std::u16string HostFormOfItemLine(const std::u16string& received, bool plu_name2_off);

}  // namespace veltrax::records
