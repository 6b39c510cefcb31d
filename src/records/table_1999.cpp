#include "records/table_1999.h"

#include <array>
#include <cstdio>

#include "platform/files.h"
#include "protocol/byte_order.h"
#include "records/frame_packing.h"

namespace veltrax::records {

int32_t ConvertTable1999(const ConverterInput& input) {
  using namespace table1999;
  std::FILE* host = platform::OpenFile(input.HostDataPath, "rb");
  if (host == nullptr) return kHostFileNotOpened;
  FrameFileWriter writer;
  if (!writer.Create(input.FramePath)) {
    std::fclose(host);
    return kFrameFileFailed;
  }
  std::array<uint8_t, kRecordSize> record{};
  uint32_t index = 0;
  while (std::fread(record.data() + kBlockData, 1, kBlockDataSize, host) == kBlockDataSize) {
    PutU32Le(record.data() + kBlockIndex, index++);
    if (!writer.WriteRecords(static_cast<uint16_t>(input.DataType), kRecordSize, OpWrite,
                             record.data(), 1)) {
      break;
    }
  }
  std::fclose(host);
  return writer.Finish();
}

}  // namespace veltrax::records
