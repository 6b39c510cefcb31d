// The table 1207 converter.
#include "records/table_1207.h"

#include "records/frame_packing.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {

FrameFileResult ConvertTable1207(platform::Env& env, const ConverterInput& input) {
  ItemLineOptions options;
  options.plu_name2_off = input.plu_name2_off;
  options.sell_by_date_mode = input.sell_by_date_mode;
  options.price_decimals = input.price_decimals;
  options.now = env.LocalNow();

  PackingPlan plan;
  plan.command = table1207::kDataType;
  plan.record_size =
      options.plu_name2_off ? table1207::kExtendedSentSize : table1207::kStandardSentSize;
  plan.records_per_frame = table1207::kRecordsPerFrame;
  // Only a delete flag of exactly 1 turns a send-or-delete job into deletes.
  plan.operation = input.delete_flag == 1 ? OpDelete : OpWrite;
  return ConvertHostFile(
      env, input.host_data_path, input.frame_path, plan,
      [&options](const HostLine& line, uint8_t* record) {
        return ParseItemLine(line, record, options);
      },
      input.notes);
}

}  // namespace veltrax::records
