// The table 1207 converter.
#include "records/table_1207.h"

#include "records/frame_packing.h"
#include "records/table_1207_layout.h"

namespace veltrax::records {

int32_t ConvertTable1207(platform::Env& env, const ConverterInput& input) {
  ItemLineOptions options;
  options.PluName2Off = input.PluName2Off;
  options.SellByDateMode = input.SellByDateMode;
  options.PriceDecimals = input.PriceDecimals;
  options.Now = env.LocalNow();

  PackingPlan plan;
  plan.Command = table1207::kDataType;
  plan.RecordSize =
      options.PluName2Off ? table1207::kExtendedSentSize : table1207::kStandardSentSize;
  plan.RecordsPerFrame = table1207::kRecordsPerFrame;
  // Only a delete flag of exactly 1 turns a send-or-delete job into deletes.
  plan.Operation = input.DeleteFlag == 1 ? OpDelete : OpWrite;
  return ConvertHostFile(env, input.HostDataPath, input.FramePath, plan,
                         [&options](const HostLine& line, uint8_t* record) {
                           return ParseItemLine(line, record, options);
                         });
}

}  // namespace veltrax::records
