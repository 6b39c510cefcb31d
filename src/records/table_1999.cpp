#include "records/table_1999.h"

#include <array>

#include "protocol/byte_order.h"
#include "records/frame_packing.h"

namespace veltrax::records {
namespace {

// One whole block of the host's file; false at its end (a last block cut
// short is not sent) or on a read error.
bool ReadBlock(platform::File& file, uint8_t* block) {
  size_t got = 0;
  while (got < table1999::kBlockDataSize) {
    const int64_t n = file.Read(block + got, table1999::kBlockDataSize - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int32_t ConvertTable1999(platform::Env& env, const ConverterInput& input) {
  using namespace table1999;
  const std::unique_ptr<platform::File> host =
      env.OpenFile(input.host_data_path, platform::FileMode::Read);
  if (host == nullptr) return kHostFileNotOpened;
  FrameFileWriter writer(env);
  if (!writer.Create(input.frame_path)) return kFrameFileFailed;
  std::array<uint8_t, kRecordSize> record{};
  uint32_t index = 0;
  while (ReadBlock(*host, record.data() + kBlockData)) {
    PutU32Le(record.data() + kBlockIndex, index++);
    if (!writer.WriteRecords(static_cast<uint16_t>(input.data_type), kRecordSize, OpWrite,
                             record.data(), 1)) {
      break;
    }
  }
  return writer.Finish();
}

}  // namespace veltrax::records
