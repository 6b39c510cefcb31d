// The receive walk's own rules, without a scale.
#include "records/recv_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "protocol/byte_order.h"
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

// A whole-table receive (FromNo and ToNo 0) asks up to 99999999, and table
// 1204 up to the largest 32-bit number; a range asks up to its ToNo.
TEST(ReceiveWalk, WholeTableAndRangeBounds) {
  const struct {
    int32_t table, from_no, to_no;
    uint32_t returned;  // the number of the record the scale answered with
    bool passed;        // the walk is over after that record
  } cases[] = {
      {1207, 0, 0, 99999998, false},   {1207, 0, 0, 99999999, true},
      {1204, 0, 0, 99999999, false},   {1204, 0, 0, 4294967294u, false},
      {1204, 0, 0, 4294967295u, true}, {1207, 1, 50, 49, false},
      {1207, 1, 50, 50, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " up to " + std::to_string(c.returned));
    ReceiveWalk walk(c.table, c.from_no, c.to_no);
    ASSERT_FALSE(walk.PassedBound());
    std::array<uint8_t, 4> record{};
    PutU32Le(record.data(), c.returned);
    walk.TakeRecord(record.data(), record.size());
    walk.Step();
    EXPECT_EQ(walk.PassedBound(), c.passed);
  }
}

// A table 1992 record that names what the request asks after answers the
// request before; before the first record the walk asks after no name, and
// every record answers that, also one whose name is blank.
TEST(ReceiveWalk, NamedRecordOfTheNameAskedAfterIsStale) {
  auto record = [](const std::string& name) {
    std::array<uint8_t, 140> r{};
    std::copy(name.begin(), name.end(), r.begin());
    return r;
  };
  ReceiveWalk walk(1992, 0, 0);
  for (const std::string& name : {std::string(), std::string("   "), std::string("alpha")}) {
    const auto r = record(name);
    EXPECT_FALSE(walk.IsStale(r.data(), r.size())) << "before the first record: '" << name << "'";
  }
  const auto alpha = record(" alpha ");
  walk.TakeRecord(alpha.data(), alpha.size());
  const struct {
    std::string name;
    bool stale;
  } cases[] = {
      {"alpha", true}, {"  alpha", true}, {"alphabet", false}, {"bravo", false}, {"", false}};
  for (const auto& c : cases) {
    const auto r = record(c.name);
    EXPECT_EQ(walk.IsStale(r.data(), r.size()), c.stale) << "'" << c.name << "'";
  }
}

}  // namespace
}  // namespace veltrax
