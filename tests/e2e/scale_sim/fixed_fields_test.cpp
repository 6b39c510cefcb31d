// Texts the job start hands a worker in fixed fields are refused when they
// do not fit, rather than cut into another name.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/scale_sim/table_jobs.h"
#include "support/recorder_view.h"

namespace veltrax::testing {
namespace {

class FixedFields : public TableJobs {};

// A destination of 300 bytes: cut at the slot's 256 it would name another
// file in the same folder. The row fails as a file that cannot be opened,
// and nothing is written under either name.
TEST_F(FixedFields, ADestinationLongerThanItsFieldIsRefused) {
  StartScales(1);
  for (uint32_t n = 1; n <= 3; ++n) {
    std::vector<uint8_t> record(868, 0);
    PutU32Le(record.data(), n);
    sim_.ScaleTables(1).Put(1208, record);
  }
  const std::string folder = dir_.File(std::string(200, 'f'));
  std::filesystem::create_directory(folder);
  const std::string dest = folder + "/" + std::string(299 - folder.size(), 'r') + ".txt";
  ASSERT_GT(dest.size(), 256u);
  ScopedRecorder recorder;

  EXPECT_EQ(RecvDataFromScale(1, 1208, 0, 0, dest.c_str()), -1);
  EXPECT_EQ(Result(1), "3");
  EXPECT_EQ(recorder->Cell(3, 1), u"文件打开异常");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace veltrax::testing
