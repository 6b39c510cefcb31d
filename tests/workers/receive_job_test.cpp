// Whole receive jobs of one row in virtual time, against the simulated
// scale's own reading of the walks: the table 1999 block store filled beyond
// its 4096 blocks, and the keyed and named walks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handoff/worker_state.h"
#include "protocol/byte_order.h"
#include "simulation/sim_scale.h"
#include "support/temp_dir.h"
#include "support/virtual_world.h"
#include "workers/one_row_job.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

// text cut to the length of like, to compare with like.
std::u16string Head(const std::u16string& text, const std::u16string& like) {
  return text.substr(0, like.size());
}

class ReceiveJob : public ::testing::Test {
 protected:
  void SetUp() override { world_.Network().Listen(port_, &scale_); }

  VirtualWorld world_;
  simulation::SimScale scale_{world_.Scheduler(), world_.Network(), 1, simulation::FaultProfile{}};
  const uint16_t port_ = world_.NewPort();
};
using BlockStore = ReceiveJob;
using KeyedWalks = ReceiveJob;

// 4100 blocks on the scale: all are counted, the first 4096 are written.
TEST_F(BlockStore, BlocksBeyondTheStoreAreCountedButNotWritten) {
  constexpr uint32_t kBlocks = 4100;
  std::string expected;
  for (uint32_t n = 0; n < kBlocks; ++n) {
    sim::Bytes block(4 + 1024, uint8_t(n * 7 + n / 256));
    PutU32Le(block.data(), n);
    scale_.Tables().Put(1999, block);
    if (n < 4096) expected.append(block.begin() + 4, block.end());
  }
  TempDir dir;
  ScaleJobFields fields = LanFields(port_);
  fields.data_type = 1999;
  fields.dest_file_name = dir.File("blocks.bin");
  OneRowJob job(world_);

  const JobOutcome out = job.Run(fields, ReportKind::Receive);

  EXPECT_EQ(out.row_state, StateNumber(WorkerState::Done));
  EXPECT_EQ(Head(out.status, u"回收成功!(4100kb,"), u"回收成功!(4100kb,");
  const std::string written = dir.Read("blocks.bin");
  EXPECT_EQ(written.size(), size_t{4096} * 1024);
  EXPECT_TRUE(written == expected) << "the blocks in number order, no byte-order mark";
}

// The keyed and the named walks against the scale's own reading: table 1216
// skips the rest of a second-key group at its first missing key, table 1992
// asks by the last name received.
TEST_F(KeyedWalks, EveryStoredRecordIsReceivedOnce) {
  struct Key {
    uint32_t first, second, third;
  };
  // (0,1,4) and (0,7,11) sit behind the gaps at (0,1,3) and (0,7,1), so they
  // are never asked for.
  for (Key k :
       {Key{0, 1, 1}, Key{0, 1, 2}, Key{0, 1, 4}, Key{0, 3, 1}, Key{0, 7, 11}, Key{1, 1, 1}}) {
    sim::Bytes record(112, 0);
    PutU32Le(record.data(), k.first);
    PutU32Le(record.data() + 4, k.second);
    PutU32Le(record.data() + 8, k.third);
    scale_.Tables().Put(1216, record);
  }
  for (const char* name : {"pear", "apple", "fig"}) {
    sim::Bytes record(140, 0);
    std::copy(name, name + std::strlen(name), record.begin());
    scale_.Tables().Put(1992, record);
  }
  struct Walk {
    int32_t table;
    std::u16string status;
  };
  for (const Walk& w : {Walk{1216, u"回收成功!(4 条,"}, Walk{1992, u"回收成功!(3 条,"}}) {
    SCOPED_TRACE(w.table);
    TempDir dir;
    ScaleJobFields fields = LanFields(port_);
    fields.data_type = w.table;
    fields.dest_file_name = dir.File("out.txt");
    OneRowJob job(world_);

    const JobOutcome out = job.Run(fields, ReportKind::Receive);

    EXPECT_EQ(out.row_state, StateNumber(WorkerState::Done));
    EXPECT_EQ(Head(out.status, w.status), w.status);
    const std::string text = dir.Read("out.txt");
    size_t lines = 0;
    for (size_t i = 2; i + 3 < text.size(); i += 2) lines += text.compare(i, 4, "\r\0\n\0", 4) == 0;
    EXPECT_EQ(lines, size_t(w.table == 1216 ? 4 : 3));
  }
}

}  // namespace
}  // namespace veltrax::testing
