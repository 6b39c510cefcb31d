// The receive walk's own rules, without a scale.
#include "workers/recv_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"

namespace veltrax {
namespace {

// Table 1216 walks its 154 keys once, whatever upper bound the host gives:
// after (1,7,11) the walk has ended, so the last record is never asked for
// and written again.
TEST(ReceiveWalk, KeyWalkEndsAfterTheLastKeyWhateverTheBound) {
  for (int32_t to_no : {0, 5, 999999999, 2000000000}) {
    SCOPED_TRACE(to_no);
    ReceiveWalk walk(1216, 0, to_no);
    int records = 0;
    while (!walk.PassedBound() && records < 1000) {
      std::array<uint8_t, kFrameBlockSize> request{};
      walk.BuildRequest(request.data());
      // The scale answers with the key it was asked for.
      std::array<uint8_t, 112> record{};
      std::copy_n(request.begin() + frame_layout::kPayload, 12, record.begin());
      ASSERT_FALSE(walk.IsStale(record.data(), record.size()));
      walk.TakeRecord(record.data(), record.size());
      walk.Step();
      ++records;
    }
    // A bound of 5 ends the walk by number first.
    EXPECT_EQ(records, to_no == 5 ? 6 : 154);
  }
}

}  // namespace
}  // namespace veltrax
