#include "records/delete_request_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_env.h"
#include "support/temp_dir.h"

namespace veltrax::records {
namespace {

TEST(DeleteRequestList, OrderCountOfARange) {
  struct Case {
    int32_t from_no;
    int32_t to_no;
    uint64_t orders;
  } cases[] = {
      {5, 7, 3},
      {0, 2, 2},  // 0 is skipped
      {0, 0, 0},  // the clear order, not a range
      {9, 3, 0},
      {-5, 10, 0},  // 4294967291 to 10
      {1, -1, 4294967295u},
      {0, -1, 4294967295u},
      {-1, -1, 1},
      {1, 1000000, 1000000},
      {0, 1000000, 1000000},
      {1, 1000001, 1000001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeleteOrderCount(c.from_no, c.to_no), c.orders) << c.from_no << ".." << c.to_no;
  }
}

// A range past the limit leaves no frame file behind, even when the list is
// asked for directly.
TEST(DeleteRequestList, ARangePastTheLimitWritesNothing) {
  testing::TempDir dir;
  const std::string path = dir.File("list.dat");
  EXPECT_EQ(WriteDeleteRequestList(platform::SystemEnv(), platform::SystemEnv().AnsiToUtf16(path),
                                   1208, 1, kMaxDeleteOrders + 1)
                .frames,
            -1);
  EXPECT_FALSE(dir.Exists("list.dat"));
  EXPECT_EQ(WriteDeleteRequestList(platform::SystemEnv(), platform::SystemEnv().AnsiToUtf16(path),
                                   1208, 1, 3)
                .frames,
            3);
  EXPECT_TRUE(dir.Exists("list.dat"));
}

}  // namespace
}  // namespace veltrax::records
