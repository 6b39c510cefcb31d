#include "records/table_1238.h"

#include <array>

#include "records/frame_packing.h"

namespace veltrax::records {

FrameFileResult ConvertTable1238(platform::Env& env, const ConverterInput& input) {
  using namespace table1238;
  FrameFileWriter writer(env);
  if (!writer.Create(input.frame_path)) return writer.Finish();
  // Every scale of the job gets the same moment, however long each takes.
  const platform::LocalDateTime now = env.LocalNow();
  std::array<uint8_t, kRecordSize> record{};
  record[kDay] = static_cast<uint8_t>(now.day);
  record[kMonth] = static_cast<uint8_t>(now.month);
  record[kYearOfCentury] = static_cast<uint8_t>(now.year % 100);
  record[kHour] = static_cast<uint8_t>(now.hour);
  record[kMinute] = static_cast<uint8_t>(now.minute);
  record[kSecond] = static_cast<uint8_t>(now.second);
  writer.WriteRecords(static_cast<uint16_t>(input.data_type), kRecordSize, OpWrite, record.data(),
                      1);
  return writer.Finish();
}

}  // namespace veltrax::records
