// The worker thread entry with the controller's start of each kind, in
// virtual time: the final status text of each kind reaches the row of a
// dialog, and a worker whose call is over stops before its first frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/job_start.h"
#include "controller/transfer_dialog.h"
#include "handoff/worker_state.h"
#include "handoff/worker_thread.h"
#include "support/recorder_view.h"
#include "support/temp_dir.h"
#include "workers/worker_scale.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;

struct EntryCase {
  const char* name;
  ReportKind kind;
  int32_t data_type;            // 0 for the frame-file workers
  std::u16string final_prefix;  // the seconds that follow vary
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ThreadEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ThreadEntries, FinalTextReachesTheRow) {
  const EntryCase& c = GetParam();
  TempDir dir;
  dir.Write("frames.tmp", FrameBlock(kItems, 200, 7) + FrameBlock(kItems, 200, 3));
  VirtualWorld world;
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    if (CommandOf(frame) == kItems && OperationOf(frame) == kOperationBase + OpReadRecord) {
      uint32_t asked = RequestNumber(frame);
      return std::vector<Bytes>{asked < 2 ? Reply(kItems, 0, NumberedRecord(asked, 480))
                                          : Reply(kItems, 1)};
    }
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  ScopedRecorder view;
  Job job(world.Env());
  TransferDialog dialog(view.Ptr(), job);
  job.scale_count = 1;
  view->SetRowCount(2);
  job.rows[1].row_state.store(StateNumber(WorkerState::Connecting));
  ScaleJobFields fields = LanFields(scale.Port());
  fields.frame_count = c.data_type == 0 ? 2 : 0;
  fields.file_path = dir.File("frames.tmp");
  fields.data_type = c.data_type;
  fields.dest_file_name = c.data_type == 0 ? "" : dir.File("out.txt");

  world.Run([&] { RunWorkerThread(WorkerJob(fields), WorkerStartOf(c.kind, job)); });
  dialog.ProcessPendingEvents();

  EXPECT_EQ(job.rows[1].row_state.load(), StateNumber(WorkerState::Done));
  std::u16string cell = view->Cell(kColumnStatus, 1);
  EXPECT_EQ(cell.substr(0, c.final_prefix.size()), c.final_prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThreadEntries,
    ::testing::Values(EntryCase{"Send", ReportKind::Send, 0, u"下发成功, 10 条("},
                      EntryCase{"SendOrDelete", ReportKind::SendOrDelete, 0, u"删除成功, 10 条("},
                      EntryCase{"Delete", ReportKind::Delete, 0, u"删除成功!("},
                      EntryCase{"Receive", ReportKind::Receive, kItems, u"回收成功!(2 条,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadEntry, AfterItsCallTheWorkerStopsBeforeItsFirstFrame) {
  TempDir dir;
  dir.Write("frames.tmp", FrameBlock(kItems, 200, 7));
  VirtualWorld world;
  ScriptedScale scale(world, [](const Bytes& frame, size_t) {
    return std::vector<Bytes>{Reply(CommandOf(frame), 0)};
  });
  ScaleJobFields fields = LanFields(scale.Port());
  fields.frame_count = 1;
  fields.file_path = dir.File("frames.tmp");

  WorkerStart start;
  {
    Job ended(world.Env());
    ended.scale_count = 1;
    start = WorkerStartOf(ReportKind::Send, ended);
  }  // the call has returned; the start still holds its job's reporter
  world.Run([&] {
    RunWorkerThread(WorkerJob(fields), start);
    // The worker has closed again by now; the scale may accept it a little later.
    world.Env().SleepMs(1000);
  });

  EXPECT_EQ(scale.Connections(), 1);
  EXPECT_TRUE(scale.Frames().empty());
}

}  // namespace
}  // namespace veltrax::testing
