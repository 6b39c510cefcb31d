// A host data file of one table (VELTRAX_FUZZ_TABLE), 8-bit or UTF-16LE as
// its first two bytes say, read line by line and given to the table's line
// parser, then converted whole by the table's converter.
//
// Input: one byte of job settings (bit 0 PluName2Off, bit 1 SellByDateMode,
// bits 2-3 the escape replace mode), then the file's bytes.
//
// Checked: a parser writes nothing beyond its record; an accepted record
// seals into a frame that IsValidFrame holds; the converter writes exactly
// the frames the accepted lines call for, every block a valid frame of this
// table with the plan's record size, and as many records as lines accepted.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/converter.h"
#include "records/frame_packing.h"
#include "records/host_data_file.h"
#include "records/table_1207.h"
#include "records/table_1207_layout.h"
#include "records/table_1208.h"
#include "records/table_1209.h"
#include "records/table_1214.h"
#include "records/table_1216.h"
#include "records/table_catalog.h"
#include "workers/frame_file_reader.h"

#ifndef VELTRAX_FUZZ_TABLE
#error "VELTRAX_FUZZ_TABLE names the table"
#endif

namespace {

using namespace veltrax;
using namespace veltrax::records;

struct JobSettings {
  ItemLineOptions item;
  EscapeReplaceMode escape = EscapeReplaceMode::ReplaceAllIgnoreCase;
};

struct Table {
  size_t full_size;    // the bytes a parser may fill
  uint16_t sent_size;  // the bytes a frame carries per record
  uint16_t per_frame;  // records per frame
};

Table TableFor(const JobSettings& job) {
  switch (VELTRAX_FUZZ_TABLE) {
    case 1207:
      return {table1207::kItemRecordSize,
              job.item.plu_name2_off ? table1207::kExtendedSentSize : table1207::kStandardSentSize,
              table1207::kRecordsPerFrame};
    case 1208:
      return {table1208::kRecordSize, table1208::kRecordSize, 1};
    case 1209:
      return {table1209::kRecordSize, table1209::kRecordSize, 1};
    case 1214:
      return {table1214::kRecordSize, table1214::kRecordSize, 1};
    default:
      return {table1216::kRecordSize, table1216::kRecordSize, table1216::kRecordsPerFrame};
  }
}

bool Parse(const HostLine& line, uint8_t* record, const JobSettings& job) {
  switch (VELTRAX_FUZZ_TABLE) {
    case 1207:
      return ParseItemLine(line, record, job.item);
    case 1208:
      return ParseTable1208Line(line, record);
    case 1209:
      return ParseTable1209Line(line, record, job.escape);
    case 1214:
      return ParseTable1214Line(line, record);
    default:
      return ParseTable1216Line(line, record);
  }
}

// Every line of the file through the parser; the number accepted.
int ParseEveryLine(const JobSettings& job, const Table& table) {
  HostDataFile file(fuzz::FuzzEnv());
  FUZZ_CHECK(file.Open(fuzz::ScratchPath16("host.txt")));
  HostLine line;
  int accepted = 0;
  std::array<uint8_t, kRecordBufferSize> record{};
  std::array<uint8_t, kFrameBlockSize> frame{};
  while (file.ReadLine(line)) {
    record.fill(0);
    if (!Parse(line, record.data(), job)) continue;
    ++accepted;
    FUZZ_CHECK(std::all_of(record.begin() + table.full_size, record.end(),
                           [](uint8_t b) { return b == 0; }));
    BuildFrameHeader(frame.data(), VELTRAX_FUZZ_TABLE, table.sent_size, OpWrite, 1);
    std::memcpy(frame.data() + frame_layout::kPayload, record.data(), table.sent_size);
    FUZZ_CHECK(SealFrame(frame.data()));
    FUZZ_CHECK(IsValidFrame(frame.data(), FrameWireSize(frame.data())));
  }
  return accepted;
}

void CheckConverter(const JobSettings& job, const Table& table, int accepted) {
  Converter convert = FindConverter(VELTRAX_FUZZ_TABLE);
  FUZZ_CHECK(convert != nullptr);
  ConverterInput input;
  input.host_data_path = fuzz::ScratchPath16("host.txt");
  input.frame_path = fuzz::ScratchPath16("frames.tmp");
  input.data_type = VELTRAX_FUZZ_TABLE;
  input.plu_name2_off = job.item.plu_name2_off;
  input.sell_by_date_mode = job.item.sell_by_date_mode;
  input.escape_replace = job.escape;
  const int32_t frames = convert(fuzz::FuzzEnv(), input).frames;
  FUZZ_CHECK(frames == (accepted + table.per_frame - 1) / table.per_frame);

  FrameFileReader reader(fuzz::FuzzEnv());
  FUZZ_CHECK(reader.Open(fuzz::ScratchFolder() + "frames.tmp"));
  std::array<uint8_t, kFrameBlockSize> block{};
  int32_t blocks = 0;
  int records = 0;
  for (BlockRead read; (read = reader.Next(block.data())) != BlockRead::End;) {
    FUZZ_CHECK(read == BlockRead::Frame);
    FUZZ_CHECK(FrameCommand(block.data()) == VELTRAX_FUZZ_TABLE);
    FUZZ_CHECK(FrameRecordSize(block.data()) == table.sent_size);
    FUZZ_CHECK(FrameRecordCount(block.data()) >= 1 &&
               FrameRecordCount(block.data()) <= table.per_frame);
    records += FrameRecordCount(block.data());
    ++blocks;
  }
  FUZZ_CHECK(blocks == frames);
  FUZZ_CHECK(records == accepted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  JobSettings job;
  job.item.plu_name2_off = (data[0] & 1) != 0;
  job.item.sell_by_date_mode = (data[0] & 2) != 0;
  job.escape = static_cast<EscapeReplaceMode>((data[0] >> 2) & 3);
  fuzz::WriteScratchFile("host.txt", data + 1, size - 1);
  const Table table = TableFor(job);
  CheckConverter(job, table, ParseEveryLine(job, table));
  return 0;
}
