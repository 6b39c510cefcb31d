// Jobs on the simulated scale that the per-state table does not cover: Stop
// pressed in the dialog while a slow scale is being served, and the
// scale-sim program run as a process of its own. (The receive walks of a
// whole job run in virtual time: tests/workers/receive_job_test.cpp.)
#ifndef _WIN32

#include "workers/scale_sim/worker_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "controller/job.h"
#include "handoff/reporter.h"
#include "handoff/worker_state.h"
#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/scale_route.h"
#include "protocol/transfer_frame.h"
#include "scale-sim/scale_sim.h"
#include "scale_sim/support/child_process.h"
#include "workers/delete_worker.h"
#include "workers/receive_worker.h"
#include "workers/send_worker.h"

namespace veltrax::testing {
namespace {

constexpr uint16_t kItems = 1207;

std::string OneItemBlock(uint32_t number, uint16_t operation, uint16_t size) {
  std::string block(kFrameBlockSize, '\0');
  uint8_t* f = reinterpret_cast<uint8_t*>(block.data());
  BuildFrameHeader(f, kItems, size, operation, 1);
  PutU32Le(f + frame_layout::kPayload, number);
  SealFrame(f);
  return block;
}

ScaleJobFields LanJob(int port) {
  ScaleJobFields f;
  f.row = 1;
  f.route = std::make_shared<const DirectRoute>("127.0.0.1", port);
  return f;
}

// text cut to the length of like, to compare with like.
std::u16string Head(const std::u16string& text, const std::u16string& like) {
  return text.substr(0, like.size());
}

struct StopCase {
  const char* name;
  ReportKind kind;
  // Runs the worker through a seam whose reports go to the dialog.
  WorkerRun run;
  std::u16string running_prefix;  // the text the row keeps
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopMidTransfer : public ::testing::TestWithParam<StopCase> {};

// Stop is pressed once the row shows progress; the worker sees it at its next
// progress report and ends with UserStopped. From the press on no report
// changes the row, so it keeps its running state and text, and the job
// ends with 99.
TEST_P(StopMidTransfer, WorkerEndsUserStoppedAndTheRowKeepsItsLastText) {
  const StopCase& c = GetParam();
  sim::SimConfig config;
  config.scale_ports = {0};
  sim::Faults slow;
  slow.late_ms = 40;
  config.scale_faults = {slow};
  sim::ScaleSim sim;
  ASSERT_EQ(sim.Start(config), 0);
  constexpr uint32_t kTotal = 60;
  for (uint32_t n = 1; n <= kTotal; ++n) {
    sim::Bytes record(480, 0);
    PutU32Le(record.data(), n);
    sim.ScaleTables(1).Put(kItems, record);
  }
  TempDir dir;
  std::string file;
  for (uint32_t n = 1; n <= kTotal; ++n) {
    file +=
        c.kind == ReportKind::Delete ? OneItemBlock(n, OpDelete, 4) : OneItemBlock(n, OpWrite, 200);
  }
  dir.Write("frames.tmp", file);
  ScaleJobFields fields = LanJob(sim.ScalePort(1));
  fields.file_path = dir.File("frames.tmp");
  fields.frame_count = c.kind == ReportKind::Receive ? 0 : int32_t(kTotal);
  fields.data_type = c.kind == ReportKind::Receive ? kItems : 0;
  fields.dest_file_name = c.kind == ReportKind::Receive ? dir.File("out.txt") : "";

  OneRowJob job;
  std::thread presser([&] {
    // Past the first running report, which shows a count of 0.
    const bool progressed = WaitUntil(
        [&] {
          const std::u16string cell = job.View().Cell(kColumnStatus, 1);
          return cell.rfind(c.running_prefix, 0) == 0 &&
                 cell.find(u" 0 条") == std::u16string::npos;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(progressed);
    job.View().PressButton();
  });
  std::atomic<WorkerState> final_state{static_cast<WorkerState>(-1)};
  std::atomic<int32_t> reports_after_stop{0};
  const JobOutcome out = job.Run(fields, [&](const WorkerJob& worker_job) {
    const uint32_t start = platform::SystemEnv().TickCount();
    final_state = c.run(platform::SystemEnv(), worker_job,
                        [&](WorkerState state, int32_t progress, int32_t count) {
                          const int applied = job.DrawnJob().reporter->Report(
                              c.kind, state, progress, 1, start, count, fields.data_type);
                          if (applied == 0) ++reports_after_stop;
                          return applied;
                        });
  });
  presser.join();

  EXPECT_EQ(final_state.load(), WorkerState::UserStopped);
  EXPECT_EQ(reports_after_stop.load(), 2) << "the refused progress report and UserStopped";
  EXPECT_EQ(out.row_state, StateNumber(WorkerState::Transferring));
  EXPECT_EQ(Head(out.status, c.running_prefix), c.running_prefix);
  EXPECT_EQ(out.final_result, 99);
  EXPECT_LT(sim.Scale(1).GetCounters().frames, kTotal) << "the worker stopped before the end";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StopMidTransfer,
    ::testing::Values(StopCase{"Send", ReportKind::Send, RunSendWorker, u"下发中,"},
                      StopCase{"Receive", ReportKind::Receive, RunReceiveWorker, u"回收中,已回收"},
                      StopCase{"Delete", ReportKind::Delete, RunDeleteWorker, u"删除中,已删除"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a stop the call returns and destroys its dialog while the worker
// still waits for a slow scale; the reports that follow find no dialog, so
// the worker ends with UserStopped and nothing is touched.
TEST(StopThenCallReturns, LateReportsFindNoDialog) {
  sim::SimConfig config;
  config.scale_ports = {0};
  sim::Faults slow;
  slow.late_ms = 1000;
  config.scale_faults = {slow};
  sim::ScaleSim sim;
  ASSERT_EQ(sim.Start(config), 0);
  TempDir dir;
  dir.Write("frames.tmp", OneItemBlock(1, OpWrite, 200) + OneItemBlock(2, OpWrite, 200));
  ScaleJobFields fields = LanJob(sim.ScalePort(1));
  fields.file_path = dir.File("frames.tmp");
  fields.frame_count = 2;
  const WorkerJob slot(fields);

  auto job = std::make_unique<OneRowJob>();
  std::atomic<bool> dialog_gone{false};
  std::atomic<int> late_reports{0};
  std::atomic<int> late_reports_applied{0};
  std::atomic<WorkerState> final_state{static_cast<WorkerState>(-1)};
  const std::shared_ptr<RowStateReporter> reporter = job->DrawnJob().reporter;
  std::thread worker([&] {
    const uint32_t start = platform::SystemEnv().TickCount();
    final_state = RunSendWorker(
        platform::SystemEnv(), slot, [&](WorkerState state, int32_t progress, int32_t count) {
          // Taken first: a report that began before the dialog went may apply.
          const bool late = dialog_gone;
          const int applied =
              reporter->Report(ReportKind::Send, state, progress, 1, start, count, 0);
          if (late) ++late_reports, late_reports_applied += applied;
          return applied;
        });
  });
  ASSERT_TRUE(WaitUntil([&] {
    return job->DrawnJob().rows[1].row_state.load() == StateNumber(WorkerState::Transferring);
  }));
  job->View().PressButton();
  job->Dialog().ProcessPendingEvents();
  ASSERT_TRUE(job->DrawnJob().stop_requested.load());
  job->EndCall();
  dialog_gone = true;
  worker.join();

  EXPECT_EQ(final_state.load(), WorkerState::UserStopped);
  EXPECT_EQ(late_reports.load(), 2) << "the first acknowledgement's progress, then UserStopped";
  EXPECT_EQ(late_reports_applied.load(), 0);
  EXPECT_EQ(sim.Scale(1).GetCounters().frames, 1u) << "no block after the stop was seen";
}

// The port of the line "scale 1 listening on 127.0.0.1:PORT...", or 0.
int PortOf(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("^scale 1 listening on 127\\.0\\.0\\.1:([0-9]+)")))
    return 0;
  return std::stoi(m[1]);
}

// The program as a separate process: a send job's items come back to a
// receive job, and the program still stops cleanly.
TEST(SimProgramJobs, SentItemsComeBackFromTheProgram) {
  ChildProcess program;
  ASSERT_TRUE(program.Start(VELTRAX_SCALE_SIM_PROGRAM, {"--port", "0"}));
  std::string line;
  ASSERT_TRUE(program.ReadLine(&line, 10000));
  const int port = PortOf(line);
  ASSERT_NE(port, 0) << line;
  TempDir dir;
  std::string file;
  for (uint32_t n : {30u, 10u, 20u}) file += OneItemBlock(n, OpWrite, 200);
  dir.Write("frames.tmp", file);

  ScaleJobFields send = LanJob(port);
  send.file_path = dir.File("frames.tmp");
  send.frame_count = 3;
  {
    OneRowJob job;
    const JobOutcome out = job.Run(send, ReportKind::Send);
    EXPECT_EQ(out.row_state, StateNumber(WorkerState::Done));
    EXPECT_EQ(Head(out.status, u"下发成功, 3 条("), u"下发成功, 3 条(");
  }
  ScaleJobFields receive = LanJob(port);
  receive.data_type = kItems;
  receive.dest_file_name = dir.File("out.txt");
  {
    OneRowJob job;
    const JobOutcome out = job.Run(receive, ReportKind::Receive);
    EXPECT_EQ(out.row_state, StateNumber(WorkerState::Done));
    EXPECT_EQ(Head(out.status, u"回收成功!(3 条,"), u"回收成功!(3 条,");
  }
  // A byte-order mark and three CR LF ended lines, in number order.
  const std::string text = dir.Read("out.txt");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(0, 2), "\xFF\xFE");
  std::u16string lines;
  for (size_t i = 2; i + 1 < text.size(); i += 2)
    lines += char16_t(uint8_t(text[i]) | uint8_t(text[i + 1]) << 8);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u'\n'), 3);
  EXPECT_EQ(lines.substr(0, 3), u"10,");
  EXPECT_NE(lines.find(u"\r\n20,"), std::u16string::npos);
  EXPECT_LT(lines.find(u"\r\n20,"), lines.find(u"\r\n30,"));

  program.Terminate();
  EXPECT_EQ(program.Wait(10000), 0);
}

}  // namespace
}  // namespace veltrax::testing

#endif  // _WIN32
