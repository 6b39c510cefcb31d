// The worker thread entries bound to ReportWorkerState: the final status text
// of each kind reaches the row of a dialog, and without a dialog a worker
// stops before its first frame.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/Unit_FrmTransfer.h"
#include "controller/worker_state.h"
#include "support/recorder_view.h"
#include "support/temp_dir.h"
#include "workers/Unit_deletethread.h"
#include "workers/Unit_recvthread.h"
#include "workers/Unit_sendordeletethread.h"
#include "workers/Unit_sendthread.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;

struct EntryCase {
  const char* name;
  void (*entry)(const ScaleJobSlot&, JobId);
  int32_t data_type;            // 0 for the frame-file workers
  std::u16string final_prefix;  // the seconds that follow vary
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ThreadEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ThreadEntries, FinalTextReachesTheRow) {
  const EntryCase& c = GetParam();
  TempDir dir;
  dir.Write("frames.tmp", FrameBlock(kItems, 200, 7) + FrameBlock(kItems, 200, 3));
  ScriptedScale scale([](const Bytes& frame, size_t) {
    if (CommandOf(frame) == kItems && OperationOf(frame) == kOperationBase + OpReadRecord) {
      uint32_t asked = RequestNumber(frame);
      return std::vector<Bytes>{asked < 2 ? Reply(kItems, 0, NumberedRecord(asked, 480))
                                          : Reply(kItems, 1)};
    }
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  ScopedRecorder view;
  TFrmTransfer dialog(view.Ptr());
  dialog.ScaleCount = 1;
  view->SetRowCount(2);
  dialog.ScaleEntries[1].RowState.store(Connecting);
  ScaleJobFields fields = LanFields(scale.Port());
  fields.FrameCount = c.data_type == 0 ? 2 : 0;
  fields.FilePath = dir.File("frames.tmp");
  fields.DataType = c.data_type;
  fields.DestFileName = c.data_type == 0 ? "" : dir.File("out.txt");

  c.entry(MakeSlot(fields), dialog.Job());
  dialog.ProcessPendingEvents();

  EXPECT_EQ(dialog.ScaleEntries[1].RowState.load(), Done);
  std::u16string cell = view->Cell(kColumnStatus, 1);
  EXPECT_EQ(cell.substr(0, c.final_prefix.size()), c.final_prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThreadEntries,
    ::testing::Values(EntryCase{"Send", SendThreadMain, 0, u"下发成功, 10 条("},
                      EntryCase{"SendOrDelete", SendOrDeleteThreadMain, 0, u"删除成功, 10 条("},
                      EntryCase{"Delete", DeleteThreadMain, 0, u"删除成功!("},
                      EntryCase{"Receive", RecvThreadMain, kItems, u"回收成功!(2 条,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadEntry, WithoutADialogTheWorkerStopsBeforeItsFirstFrame) {
  TempDir dir;
  dir.Write("frames.tmp", FrameBlock(kItems, 200, 7));
  ScriptedScale scale(
      [](const Bytes& frame, size_t) { return std::vector<Bytes>{Reply(CommandOf(frame), 0)}; });
  ScaleJobFields fields = LanFields(scale.Port());
  fields.FrameCount = 1;
  fields.FilePath = dir.File("frames.tmp");

  SendThreadMain(MakeSlot(fields), kNoJob);

  // The worker has closed again by now; the scale may accept it a little later.
  EXPECT_TRUE(WaitUntil([&] { return scale.Connections() == 1; }));
  EXPECT_TRUE(scale.Frames().empty());
}

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
