#include "controller/report_worker_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controller/status_format.h"
#include "controller/transfer_dialog.h"
#include "job/worker_state.h"
#include "platform/utf.h"
#include "support/fast_ticks.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using testing::HostFolder;
using testing::ScopedRecorder;
using testing::TickSourceEnv;

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

const char kTwoScales[] = "[1]\nIP=127.0.0.1\n[2]\nIP=127.0.0.2\n";

// A dialog with two rows and a tick counter the test sets.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = folder_.MakeDialog(ticks_);
    const std::string list = "1,2";
    ASSERT_EQ(dialog_->LoadScaleList(&list, 0), 2);
  }
  void TearDown() override { dialog_.reset(); }

  // The status cell of a row once the posted texts are applied.
  std::string Status(int row) {
    dialog_->ProcessPendingEvents();
    return U8(recorder_->Cell(kColumnStatus, row));
  }

  std::atomic<uint32_t> now_{100000};
  // The job's counter is the test's.
  TickSourceEnv ticks_{[this] { return now_.load(); }};
  HostFolder folder_{kTwoScales};
  ScopedRecorder recorder_;
  std::unique_ptr<TransferDialog> dialog_;
};

struct TextCase {
  ReportKind kind;
  int32_t state;
  int32_t progress;
  int32_t data_type;
  std::u16string expected;  // 12 records, 3.5 s after the start
};

TEST_F(ReportTest, EveryKindAndStateShowsItsText) {
  using K = ReportKind;
  const TextCase cases[] = {
      {K::Send, Done, 1000, 0, u"下发成功, 12 条(3s)！"},
      {K::SendOrDelete, Done, 1000, 0, u"删除成功, 12 条(3s)！"},
      {K::Receive, Done, 0, 1207, u"回收成功!(12 条,3s)"},
      {K::Receive, Done, 0, 1999, u"回收成功!(12kb,3s)"},
      {K::Delete, Done, 0, 0, u"删除成功!(3s)"},
      {K::Send, Transferring, 1000, 0, u"下发中,100%(已发 12 条),3s..."},
      {K::Send, Transferring, 5, 0, u"下发中,0%(已发 12 条),3s..."},
      {K::SendOrDelete, Transferring, 999, 0, u"删除中,99%(已删除 12 条),3s..."},
      {K::Receive, Transferring, 500, 1208, u"回收中,已回收 12 条,3s..."},
      {K::Receive, Transferring, 500, 1999, u"回收中,已回收 12kb,3s..."},
      {K::Delete, Transferring, 500, 0, u"删除中,已删除 12 条,3s..."},
      {K::Send, TransferFailed, 0, 0, u"下发失败"},
      {K::SendOrDelete, TransferFailed, 0, 0, u"删除失败"},
      {K::Receive, TransferFailed, 0, 0, u"回收失败"},
      {K::Delete, TransferFailed, 0, 0, u"删除失败"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(U8(c.expected));
    EXPECT_EQ(ReportWorkerState(dialog_->Job(), c.kind, c.state, c.progress, 2, now_.load() - 3500,
                                12, c.data_type),
              1);
    EXPECT_EQ(Status(2), U8(c.expected));
    EXPECT_EQ(dialog_->ScaleEntries[2].RowState.load(), c.state);
  }
}

TEST_F(ReportTest, TextsSharedByAllKinds) {
  const std::pair<int32_t, std::u16string> shared[] = {
      {Connecting, u"连接中..."},
      {FileOpenError, u"文件打开异常"},
      {ConnectError, u"连接异常"},
      {HostLookupFailed, u"域名解析失败"},
      {NotRegistered, u"无注册信息"},
      {WrongPassword, u"密码错误"},
      {Timeout, u"超时"},
      {CommError, u"通讯异常"},
      {UserStopped, u"人为中止"},
      {12, u"未知错误"},
      {-1, u"未知错误"},
  };
  for (ReportKind kind :
       {ReportKind::Send, ReportKind::SendOrDelete, ReportKind::Receive, ReportKind::Delete}) {
    for (const auto& [state, text] : shared) {
      SCOPED_TRACE(U8(text) + " kind " + std::to_string(static_cast<int>(kind)));
      EXPECT_EQ(ReportWorkerState(dialog_->Job(), kind, state, 0, 1, now_.load(), 0, 1999), 1);
      EXPECT_EQ(Status(1), U8(text));
      EXPECT_EQ(dialog_->ScaleEntries[1].RowState.load(), state);
    }
  }
}

TEST_F(ReportTest, SecondsSurviveAWrapOfTheTickCounter) {
  const uint32_t start = 0xFFFFF000u;  // 4096 ms before the wrap
  now_ = 3000;                         // 7096 ms later
  EXPECT_EQ(ReportWorkerState(dialog_->Job(), ReportKind::Delete, Done, 0, 1, start, 0, 0), 1);
  EXPECT_EQ(Status(1), "删除成功!(7s)");
}

TEST_F(ReportTest, AReportAfterStopChangesNothing) {
  ASSERT_EQ(
      ReportWorkerState(dialog_->Job(), ReportKind::Send, Transferring, 400, 1, now_.load(), 7, 0),
      1);
  const std::string before = Status(1);
  dialog_->OnButtonClick();
  for (ReportKind kind : {ReportKind::Send, ReportKind::Receive}) {
    EXPECT_EQ(ReportWorkerState(dialog_->Job(), kind, Done, 1000, 1, now_.load(), 9, 0), 0);
  }
  EXPECT_EQ(Status(1), before);
  EXPECT_EQ(dialog_->ScaleEntries[1].RowState.load(), Transferring);
}

TEST_F(ReportTest, RowsOutsideTheJobAreRefused) {
  for (int32_t row : {0, 3, -1, kMaxScaleRows + 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(ReportWorkerState(dialog_->Job(), ReportKind::Send, Done, 0, row, now_.load(), 0, 0),
              0);
  }
  EXPECT_EQ(dialog_->ScaleEntries[3].RowState.load(), 0);
  EXPECT_EQ(Status(1), "初始化...");
  EXPECT_EQ(Status(2), "初始化...");
}

TEST_F(ReportTest, ATranslatedFormatWithOtherPlaceholdersIsSafe) {
  dialog_.reset();
  folder_.SetLanguage(1);
  folder_.WriteLanguageIni(
      u"[EN]\r\n"
      u"下发中,%d%%(已发 %d 条),%ds...=Sent %d%% %s %n|%d|%d|%d|%x %\r\n"
      u"删除成功!(%ds)=Deleted\r\n");
  dialog_ = folder_.MakeDialog(ticks_);
  const std::string list = "1";
  ASSERT_EQ(dialog_->LoadScaleList(&list, 0), 1);

  EXPECT_EQ(ReportWorkerState(dialog_->Job(), ReportKind::Send, Transferring, 250, 1,
                              now_.load() - 2000, 8, 0),
            1);
  EXPECT_EQ(Status(1), "Sent 25% %s %n|8|2||%x %");
  EXPECT_EQ(ReportWorkerState(dialog_->Job(), ReportKind::Delete, Done, 0, 1, now_.load(), 0, 0),
            1);
  EXPECT_EQ(Status(1), "Deleted");
}

TEST(FormatStatus, TakesOnlyDecimalAndPercent) {
  EXPECT_EQ(FormatStatus(u"%d%%,%d", {7, -2147483647 - 1}), u"7%,-2147483648");
  EXPECT_EQ(FormatStatus(u"%d %d %d", {1}), u"1  ");
  EXPECT_EQ(FormatStatus(u"100%", {}), u"100%");
  EXPECT_EQ(FormatStatus(u"%s%5d%", {3}), u"%s%5d%");
}

TEST(ReportWorkerState, NoJobMeansStop) {
  EXPECT_EQ(ReportWorkerState(kNoJob, ReportKind::Send, Done, 0, 1, 0, 0, 0), 0);
}

// A worker of an earlier job that outlived its call reports into the next
// job's dialog at a row that exists there too: nothing changes, and it is
// told to stop; the current job's own workers still report.
TEST(ReportWorkerState, OnlyTheCurrentJobsWorkersReach) {
  HostFolder folder(kTwoScales);
  ScopedRecorder recorder;
  const std::string list = "1,2";
  auto first = folder.MakeDialog();
  const JobId earlier = first->Job();
  first.reset();
  auto dialog = folder.MakeDialog();
  ASSERT_EQ(dialog->LoadScaleList(&list, 0), 2);
  const JobId current = dialog->Job();
  ASSERT_NE(current, earlier);
  ASSERT_NE(current, kNoJob);

  EXPECT_EQ(ReportWorkerState(earlier, ReportKind::Send, ConnectError, 0, 1, 0, 0, 0), 0);
  dialog->ProcessPendingEvents();
  EXPECT_EQ(dialog->ScaleEntries[1].RowState.load(), Connecting);
  EXPECT_EQ(recorder->Cell(kColumnStatus, 1), u"初始化...");

  EXPECT_EQ(ReportWorkerState(current, ReportKind::Send, Done, 1000, 1, 0, 4, 0), 1);
  dialog->ProcessPendingEvents();
  EXPECT_EQ(dialog->ScaleEntries[1].RowState.load(), Done);
  // Once this job is over its identity is refused too, whatever dialog follows.
  dialog.reset();
  auto next = folder.MakeDialog();
  ASSERT_EQ(next->LoadScaleList(&list, 0), 2);
  EXPECT_EQ(ReportWorkerState(current, ReportKind::Send, Done, 1000, 2, 0, 4, 0), 0);
  EXPECT_EQ(next->ScaleEntries[2].RowState.load(), Connecting);
}

TEST(ReportWorkerState, ReportsRacingTheDialogsDestructionEndWithZero) {
  HostFolder folder(kTwoScales);
  ScopedRecorder recorder;
  auto dialog = folder.MakeDialog();
  const std::string list = "1,2";
  ASSERT_EQ(dialog->LoadScaleList(&list, 0), 2);
  const JobId job = dialog->Job();

  std::atomic<int> applied{0};
  std::atomic<bool> refused{false};
  std::thread worker([&] {
    // Stops at the first refusal, as a worker does.
    while (ReportWorkerState(job, ReportKind::Receive, Transferring, 0, 1, 0, applied.load(),
                             1207) == 1) {
      ++applied;
    }
    refused = true;
  });
  ASSERT_TRUE(testing::WaitUntil([&] { return applied.load() > 50; }));
  dialog.reset();
  worker.join();
  EXPECT_TRUE(refused.load());

  // The view outlives the dialog here: nothing reaches it any more.
  recorder->ProcessPendingEvents();
  const std::u16string shown = recorder->Cell(kColumnStatus, 1);
  EXPECT_EQ(ReportWorkerState(job, ReportKind::Send, Done, 0, 1, 0, 0, 0), 0);
  recorder->ProcessPendingEvents();
  EXPECT_EQ(recorder->Cell(kColumnStatus, 1), shown);
}

}  // namespace
}  // namespace veltrax
