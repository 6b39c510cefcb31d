// The job's reporter: the texts every kind and state shows, and the rules
// of which reports reach the job (its rows only, not after Stop, not once
// the job is over).
#include "controller/report_worker_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controller/job.h"
#include "controller/status_format.h"
#include "handoff/worker_state.h"
#include "platform/env_wrapper.h"
#include "platform/system_env.h"
#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::ScopedRecorder;

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

const char kTwoScales[] = "[1]\nIP=127.0.0.1\n[2]\nIP=127.0.0.2\n";

// The system's side with a tick counter the test sets.
class SetTicks : public platform::EnvWrapper {
 public:
  SetTicks() : EnvWrapper(platform::SystemEnv()) {}
  // The clock stands still until a test stores a new value, so the seconds in the expected texts
  // are exact.
  uint32_t TickCount() override { return now.load(); }
  std::atomic<uint32_t> now{100000};
};

// A job of two rows drawn by its dialog.
class ReportTest : public ::testing::Test {
 protected:
  // The call must be made with env_, or the reporter would measure elapsed time on the real clock.
  void SetUp() override {
    call_ = folder_.MakeCall(env_);
    const std::string list = "1,2";
    ASSERT_EQ(call_->LoadScaleList(&list, 0), 2);
  }

  // The status cell of a row once the posted texts are applied.
  std::string Status(int row) {
    call_->dialog->ProcessPendingEvents();
    return U8(recorder_->Cell(kColumnStatus, row));
  }

  RowStateReporter& Reporter() { return *call_->job.reporter; }
  const ScaleEntry& Row(int row) const { return call_->job.rows[static_cast<size_t>(row)]; }

  // Members are destroyed in reverse order, so call_ stays last: the job then ends while the
  // recorder, folder and clock it uses still exist.
  SetTicks env_;
  std::atomic<uint32_t>& now_ = env_.now;
  HostFolder folder_{kTwoScales};
  ScopedRecorder recorder_;
  std::unique_ptr<testing::CallJob> call_;
};

struct TextCase {
  ReportKind kind;
  WorkerState state;
  int32_t progress;
  int32_t data_type;
  std::u16string expected;  // 12 records, 3.5 s after the start
};

TEST_F(ReportTest, EveryKindAndStateShowsItsText) {
  using K = ReportKind;
  const TextCase cases[] = {
      {K::Send, WorkerState::Done, 1000, 0, u"下发成功, 12 条(3s)！"},
      {K::SendOrDelete, WorkerState::Done, 1000, 0, u"删除成功, 12 条(3s)！"},
      {K::Receive, WorkerState::Done, 0, 1207, u"回收成功!(12 条,3s)"},
      {K::Receive, WorkerState::Done, 0, 1999, u"回收成功!(12kb,3s)"},
      {K::Delete, WorkerState::Done, 0, 0, u"删除成功!(3s)"},
      {K::Send, WorkerState::Transferring, 1000, 0, u"下发中,100%(已发 12 条),3s..."},
      {K::Send, WorkerState::Transferring, 5, 0, u"下发中,0%(已发 12 条),3s..."},
      {K::SendOrDelete, WorkerState::Transferring, 999, 0, u"删除中,99%(已删除 12 条),3s..."},
      {K::Receive, WorkerState::Transferring, 500, 1208, u"回收中,已回收 12 条,3s..."},
      {K::Receive, WorkerState::Transferring, 500, 1999, u"回收中,已回收 12kb,3s..."},
      {K::Delete, WorkerState::Transferring, 500, 0, u"删除中,已删除 12 条,3s..."},
      {K::Send, WorkerState::TransferFailed, 0, 0, u"下发失败"},
      {K::SendOrDelete, WorkerState::TransferFailed, 0, 0, u"删除失败"},
      {K::Receive, WorkerState::TransferFailed, 0, 0, u"回收失败"},
      {K::Delete, WorkerState::TransferFailed, 0, 0, u"删除失败"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(U8(c.expected));
    EXPECT_EQ(
        Reporter().Report(c.kind, c.state, c.progress, 2, now_.load() - 3500, 12, c.data_type), 1);
    EXPECT_EQ(Status(2), U8(c.expected));
    EXPECT_EQ(Row(2).row_state.load(), StateNumber(c.state));
  }
}

TEST_F(ReportTest, TextsSharedByAllKinds) {
  const std::pair<WorkerState, std::u16string> shared[] = {
      {WorkerState::Connecting, u"连接中..."},
      {WorkerState::FileOpenError, u"文件打开异常"},
      {WorkerState::ConnectError, u"连接异常"},
      {WorkerState::HostLookupFailed, u"域名解析失败"},
      {WorkerState::NotRegistered, u"无注册信息"},
      {WorkerState::WrongPassword, u"密码错误"},
      {WorkerState::Timeout, u"超时"},
      {WorkerState::CommError, u"通讯异常"},
      {WorkerState::UserStopped, u"人为中止"},
      {static_cast<WorkerState>(12), u"未知错误"},
      {static_cast<WorkerState>(-1), u"未知错误"},
  };
  for (ReportKind kind :
       {ReportKind::Send, ReportKind::SendOrDelete, ReportKind::Receive, ReportKind::Delete}) {
    for (const auto& [state, text] : shared) {
      SCOPED_TRACE(U8(text) + " kind " + std::to_string(static_cast<int>(kind)));
      EXPECT_EQ(Reporter().Report(kind, state, 0, 1, now_.load(), 0, 1999), 1);
      EXPECT_EQ(Status(1), U8(text));
      EXPECT_EQ(Row(1).row_state.load(), StateNumber(state));
    }
  }
}

TEST_F(ReportTest, SecondsSurviveAWrapOfTheTickCounter) {
  const uint32_t start = 0xFFFFF000u;  // 4096 ms before the wrap
  now_ = 3000;                         // 7096 ms later
  EXPECT_EQ(Reporter().Report(ReportKind::Delete, WorkerState::Done, 0, 1, start, 0, 0), 1);
  EXPECT_EQ(Status(1), "删除成功!(7s)");
}

TEST_F(ReportTest, AReportAfterStopChangesNothing) {
  ASSERT_EQ(
      Reporter().Report(ReportKind::Send, WorkerState::Transferring, 400, 1, now_.load(), 7, 0), 1);
  const std::string before = Status(1);
  call_->dialog->OnButtonClick();
  for (ReportKind kind : {ReportKind::Send, ReportKind::Receive}) {
    EXPECT_EQ(Reporter().Report(kind, WorkerState::Done, 1000, 1, now_.load(), 9, 0), 0);
  }
  EXPECT_EQ(Status(1), before);
  EXPECT_EQ(Row(1).row_state.load(), StateNumber(WorkerState::Transferring));
}

TEST_F(ReportTest, RowsOutsideTheJobAreRefused) {
  for (int32_t row : {0, 3, -1, kMaxScaleRows + 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Reporter().Report(ReportKind::Send, WorkerState::Done, 0, row, now_.load(), 0, 0), 0);
  }
  EXPECT_EQ(Row(3).row_state.load(), 0);
  EXPECT_EQ(Status(1), "初始化...");
  EXPECT_EQ(Status(2), "初始化...");
}

TEST_F(ReportTest, ATranslatedFormatWithOtherPlaceholdersIsSafe) {
  call_.reset();
  folder_.SetLanguage(1);
  folder_.WriteLanguageIni(
      u"[EN]\r\n"
      u"下发中,%d%%(已发 %d 条),%ds...=Sent %d%% %s %n|%d|%d|%d|%x %\r\n"
      u"删除成功!(%ds)=Deleted\r\n");
  call_ = folder_.MakeCall(env_);
  const std::string list = "1";
  ASSERT_EQ(call_->LoadScaleList(&list, 0), 1);

  EXPECT_EQ(Reporter().Report(ReportKind::Send, WorkerState::Transferring, 250, 1,
                              now_.load() - 2000, 8, 0),
            1);
  EXPECT_EQ(Status(1), "Sent 25% %s %n|8|2||%x %");
  EXPECT_EQ(Reporter().Report(ReportKind::Delete, WorkerState::Done, 0, 1, now_.load(), 0, 0), 1);
  EXPECT_EQ(Status(1), "Deleted");
}

TEST(FormatStatus, TakesOnlyDecimalAndPercent) {
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(FormatStatus(u"%d%%,%d", {7, -2147483647 - 1}), u"7%,-2147483648");
  // Each missing value leaves nothing behind, so only the two blanks follow the 1.
  EXPECT_EQ(FormatStatus(u"%d %d %d", {1}), u"1  ");
  EXPECT_EQ(FormatStatus(u"100%", {}), u"100%");
  EXPECT_EQ(FormatStatus(u"%s%5d%", {3}), u"%s%5d%");
}

TEST(RowStateReporter, AWorkerWithoutReporterIsToldToStop) {
  const WorkerReporter report = BindWorkerReporter(nullptr, ReportKind::Send, 1, 0, 0);
  EXPECT_EQ(report(WorkerState::Done, 0, 0), 0);
}

// A worker of an earlier job that outlived its call reports through its own
// job's reporter, which the next job's dialog shares nothing with: nothing
// of the next job changes, and the worker is told to stop; the current
// job's own workers still report.
TEST(RowStateReporter, OnlyTheCurrentJobsWorkersReach) {
  HostFolder folder(kTwoScales);
  ScopedRecorder recorder;
  const std::string list = "1,2";
  auto first = folder.MakeCall();
  const std::shared_ptr<RowStateReporter> earlier = first->job.reporter;
  first.reset();
  auto call = folder.MakeCall();
  ASSERT_EQ(call->LoadScaleList(&list, 0), 2);
  const std::shared_ptr<RowStateReporter> current = call->job.reporter;
  ASSERT_NE(current, earlier);

  EXPECT_EQ(earlier->Report(ReportKind::Send, WorkerState::ConnectError, 0, 1, 0, 0, 0), 0);
  call->dialog->ProcessPendingEvents();
  EXPECT_EQ(call->job.rows[1].row_state.load(), StateNumber(WorkerState::Connecting));
  EXPECT_EQ(recorder->Cell(kColumnStatus, 1), u"初始化...");

  EXPECT_EQ(current->Report(ReportKind::Send, WorkerState::Done, 1000, 1, 0, 4, 0), 1);
  call->dialog->ProcessPendingEvents();
  EXPECT_EQ(call->job.rows[1].row_state.load(), StateNumber(WorkerState::Done));
  // Once this job is over its reporter applies nothing, whatever job follows.
  call.reset();
  auto next = folder.MakeCall();
  ASSERT_EQ(next->LoadScaleList(&list, 0), 2);
  EXPECT_EQ(current->Report(ReportKind::Send, WorkerState::Done, 1000, 2, 0, 4, 0), 0);
  EXPECT_EQ(next->job.rows[2].row_state.load(), StateNumber(WorkerState::Connecting));
}

TEST(RowStateReporter, ReportsRacingTheCallsEndEndWithZero) {
  HostFolder folder(kTwoScales);
  ScopedRecorder recorder;
  auto call = folder.MakeCall();
  const std::string list = "1,2";
  ASSERT_EQ(call->LoadScaleList(&list, 0), 2);
  const std::shared_ptr<RowStateReporter> reporter = call->job.reporter;

  std::atomic<int> applied{0};
  std::atomic<bool> refused{false};
  std::thread worker([&] {
    // Stops at the first refusal, as a worker does.
    while (reporter->Report(ReportKind::Receive, WorkerState::Transferring, 0, 1, 0, applied.load(),
                            1207) == 1) {
      ++applied;
    }
    refused = true;
  });
  ASSERT_TRUE(testing::WaitUntil([&] { return applied.load() > 50; }));
  call.reset();
  worker.join();
  EXPECT_TRUE(refused.load());

  // The view outlives the call here: nothing reaches it any more.
  recorder->ProcessPendingEvents();
  const std::u16string shown = recorder->Cell(kColumnStatus, 1);
  EXPECT_EQ(reporter->Report(ReportKind::Send, WorkerState::Done, 0, 1, 0, 0, 0), 0);
  recorder->ProcessPendingEvents();
  EXPECT_EQ(recorder->Cell(kColumnStatus, 1), shown);
}

}  // namespace
}  // namespace veltrax
