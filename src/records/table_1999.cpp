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
    size_t n = 0;
    if (!file.Read(block + got, table1999::kBlockDataSize - got, n) || n == 0) return false;
    got += n;
  }
  return true;
}

}  // namespace

FrameFileResult ConvertTable1999(platform::Env& env, const ConverterInput& input) {
  using namespace table1999;
  const platform::OpenedFile host = env.OpenFile(input.host_data_path, platform::FileMode::Read);
  if (host.file == nullptr) return FrameFileResult{kHostFileNotOpened, host.error};
  FrameFileWriter writer(env);
  if (!writer.Create(input.frame_path)) return writer.Finish();
  std::array<uint8_t, kRecordSize> record{};
  uint32_t index = 0;
  while (ReadBlock(*host.file, record.data() + kBlockData)) {
    PutU32Le(record.data() + kBlockIndex, index++);
    if (!writer.WriteRecords(static_cast<uint16_t>(input.data_type), kRecordSize, OpWrite,
                             record.data(), 1)) {
      break;
    }
  }
  return writer.Finish();
}

}  // namespace veltrax::records
