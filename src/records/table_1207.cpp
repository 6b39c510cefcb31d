// The table 1207 converter.
#include "records/table_1207.h"

#include "records/frame_packing.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {

int32_t ConvertTable1207(platform::Env& env, const ConverterInput& input) {
  ItemLineOptions options;
  options.plu_name2_off = input.PluName2Off;
  options.sell_by_date_mode = input.SellByDateMode;
  options.price_decimals = input.PriceDecimals;
  options.now = env.LocalNow();

  PackingPlan plan;
  plan.Command = table1207::kDataType;
  plan.RecordSize =
      options.plu_name2_off ? table1207::kExtendedSentSize : table1207::kStandardSentSize;
  plan.RecordsPerFrame = table1207::kRecordsPerFrame;
  // Only a delete flag of exactly 1 turns a send-or-delete job into deletes.
  plan.Operation = input.DeleteFlag == 1 ? OpDelete : OpWrite;
  return ConvertHostFile(env, input.HostDataPath, input.FramePath, plan,
                         [&options](const HostLine& line, uint8_t* record) {
                           return ParseItemLine(line, record, options);
                         });
}

}  // namespace veltrax::records
