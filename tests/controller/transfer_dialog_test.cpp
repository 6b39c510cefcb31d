// The dialog's end rules, run through the recorder: rows from LoadScaleList,
// states reported from worker threads, the button and the close box pressed
// at chosen moments.
#include "controller/transfer_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "controller/report_worker_state.h"
#include "job/worker_state.h"
#include "platform/files.h"
#include "platform/system_env.h"
#include "platform/ticks.h"
#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using std::chrono::milliseconds;
using testing::HostFolder;
using testing::ScopedRecorder;
using testing::WaitUntil;
using Clock = std::chrono::steady_clock;
using platform::ModalResult;

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

const char kTwoScales[] = "[1]\nIP=127.0.0.1\n[2]\nIP=127.0.0.2\n";

// The self-close comes 500 ms plus four 500 ms ticks after the job ended,
// which is up to one poll after the last report.
constexpr milliseconds kSelfCloseMin{2000};
constexpr milliseconds kSelfCloseMax{6000};

// A job of two rows in a fresh folder; the workers are test threads.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = folder_.MakeDialog();
    const std::string list = "1,2";
    ASSERT_EQ(dialog_->LoadScaleList(&list, 0), 2);
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
  }

  // Runs body on a worker thread once the modal run has started.
  template <typename Body>
  void StartWorker(Body body) {
    worker_ = std::thread([this, body] {
      ASSERT_TRUE(WaitUntil([this] { return recorder_->InModalRun(); }));
      body();
    });
  }

  // The call's result as a transfer call forms it.
  int32_t RunCall() {
    const ModalResult result = dialog_->ShowModal();
    returned_ = Clock::now();
    if (worker_.joinable()) worker_.join();
    return result == ModalResult::Ok ? dialog_->FinalResult : -1;
  }

  // A report of this dialog's job; worker threads call it while the test's
  // thread runs the dialog, which stays in place until they are joined.
  int Report(int row, int32_t state) const {
    return ReportWorkerState(dialog_->Job(), ReportKind::Send, state, 1000, row,
                             platform::TickCount(), 3, 0);
  }

  bool CaptionEverWas(const std::u16string& caption) const {
    const auto history = recorder_->CaptionHistory();
    return std::find(history.begin(), history.end(), caption) != history.end();
  }

  HostFolder folder_{kTwoScales};
  ScopedRecorder recorder_;
  std::unique_ptr<TransferDialog> dialog_;
  std::thread worker_;
  Clock::time_point returned_;
};

TEST_F(DialogTest, EveryRowDoneClosesItselfWithOk) {
  Clock::time_point last_report;
  StartWorker([&] {
    EXPECT_EQ(Report(1, Transferring), 1);
    EXPECT_EQ(Report(1, Done), 1);
    std::this_thread::sleep_for(milliseconds(300));
    last_report = Clock::now();
    EXPECT_EQ(Report(2, Done), 1);
  });
  EXPECT_EQ(RunCall(), 0);
  const auto after = returned_ - last_report;
  EXPECT_GE(after, kSelfCloseMin);
  EXPECT_LE(after, kSelfCloseMax);

  EXPECT_FALSE(CaptionEverWas(u"完成"));
  EXPECT_EQ(recorder_->ButtonCaption(), u"中止");
  EXPECT_EQ(folder_.AddressValue(u"1", u"RESULT"), u"0");
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), u"0");
  dialog_->ProcessPendingEvents();
  EXPECT_EQ(U8(recorder_->Cell(kColumnStatus, 2)), "下发成功, 3 条(0s)！");
}

TEST_F(DialogTest, ShowSetsTheTextsAndFont) {
  StartWorker([&] {
    ASSERT_TRUE(WaitUntil([&] { return !recorder_->Title().empty(); }));
    Report(1, Done);
    Report(2, Done);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(U8(recorder_->Title()), "数据传输...");
  EXPECT_EQ(U8(recorder_->Note()),
            "提醒:\r\n  1.秤号范围1-255,对应IP保存在ScaleAddress.ini中!  \r\n"
            "  2.此DLL文件只能在主线程中调用，不支持子线程中调用！");
  const char* headings[] = {"秤号", "IP地址", "端口号", "状态"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(U8(recorder_->Cell(column, 0)), headings[column]);
  }
  EXPECT_EQ(U8(recorder_->Font().face), "宋体");
  EXPECT_EQ(recorder_->Font().charset, 134);
  const auto widths = recorder_->ColumnWidths();
  EXPECT_EQ(widths[0], 50);
  EXPECT_EQ(widths[1], 100);
  EXPECT_EQ(widths[2], 50);
  EXPECT_GT(widths[3], 300);
  EXPECT_EQ(recorder_->RowHeight(), 20);
  EXPECT_EQ(recorder_->VisibilityHistory(), (std::vector<bool>{true, false}));
}

struct EndCase {
  const char* name;
  bool stop;               // press Stop while both rows transfer; else row 2 fails
  bool press_when_done;    // press the "完成" button as soon as it shows
  int32_t expected;        // the call's result
  std::u16string result2;  // RESULT of row 2
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class DialogEndTest : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, AFailedOrStoppedJobEndsWithTheCloseButton) {
  const EndCase& c = GetParam();
  StartWorker([&] {
    EXPECT_EQ(Report(1, c.stop ? Transferring : Done), 1);
    EXPECT_EQ(Report(2, c.stop ? Transferring : ConnectError), 1);
    if (c.stop) {
      recorder_->PressButton();
      ASSERT_TRUE(WaitUntil([&] { return dialog_->StopRequested.load(); }));
      // From the stop on, reports are refused and the rows keep their state.
      EXPECT_EQ(Report(1, Done), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder_->ButtonCaption() == u"完成"; }));
    if (c.press_when_done) recorder_->PressButton();
  });
  const auto shown = Clock::now();
  const ModalResult modal = dialog_->ShowModal();
  const auto elapsed = Clock::now() - shown;
  worker_.join();

  EXPECT_EQ(modal == ModalResult::Ok ? dialog_->FinalResult : -1, c.expected);
  EXPECT_EQ(dialog_->FinalResult, c.stop ? 99 : -1);
  // A press ends the dialog at once; otherwise it closes itself.
  if (c.press_when_done) {
    EXPECT_EQ(modal, ModalResult::Ok);
    EXPECT_LT(elapsed, kSelfCloseMin);
  } else {
    EXPECT_EQ(modal, ModalResult::Cancel);
    EXPECT_GE(elapsed, kSelfCloseMin);
    EXPECT_LE(elapsed, kSelfCloseMax + milliseconds(1000));
  }
  EXPECT_EQ(folder_.AddressValue(u"1", u"RESULT"), c.stop ? u"2" : u"0");
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), c.result2);
  EXPECT_EQ(dialog_->ScaleEntries[1].RowState.load(), c.stop ? Transferring : Done);
}

INSTANTIATE_TEST_SUITE_P(Ends, DialogEndTest,
                         ::testing::Values(EndCase{"FailedPressed", false, true, -1, u"4"},
                                           EndCase{"FailedWaiting", false, false, -1, u"4"},
                                           EndCase{"StoppedPressed", true, true, 99, u"2"},
                                           EndCase{"StoppedWaiting", true, false, -1, u"2"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return info.param.name;
                         });

struct NoWaitCase {
  const char* name;
  int32_t state2;  // row 2's last report; Transferring: Stop is pressed
  int32_t expected;
};

void PrintTo(const NoWaitCase& c, std::ostream* out) { *out << c.name; }

class DialogWithoutEndWaitTest : public DialogTest,
                                 public ::testing::WithParamInterface<NoWaitCase> {};

// A view that prints the outcome itself: the run ends at the poll that finds
// the job over, with the result the close button would give, after every
// row's outcome and RESULT.
TEST_P(DialogWithoutEndWaitTest, EndsAtOnceWithTheResultTheCloseButtonWouldGive) {
  const NoWaitCase& c = GetParam();
  recorder_->SetKeepsEndWait(false);
  Clock::time_point last;
  StartWorker([&] {
    EXPECT_EQ(Report(1, Done), 1);
    EXPECT_EQ(Report(2, c.state2), 1);
    if (c.state2 == Transferring) recorder_->PressButton();
    last = Clock::now();
  });
  EXPECT_EQ(RunCall(), c.expected);
  // One poll (200 ms) at most, and no pause or countdown behind it.
  EXPECT_LT(returned_ - last, milliseconds(1500));
  EXPECT_EQ(recorder_->Outcomes(),
            (std::vector<std::pair<int, int32_t>>{{1, Done}, {2, c.state2}}));
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), platform::DecimalUtf16(c.state2));
  EXPECT_EQ(CaptionEverWas(u"完成"), c.expected != 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, DialogWithoutEndWaitTest,
                         ::testing::Values(NoWaitCase{"Succeeded", Done, 0},
                                           NoWaitCase{"Failed", ConnectError, -1},
                                           NoWaitCase{"Stopped", Transferring, 99}),
                         [](const ::testing::TestParamInfo<NoWaitCase>& info) {
                           return info.param.name;
                         });

TEST_F(DialogTest, TheCloseBoxIsRefusedDuringTheJobOnly) {
  StartWorker([&] {
    Report(1, Transferring);
    recorder_->PressCloseBox();
    std::this_thread::sleep_for(milliseconds(600));
    EXPECT_TRUE(recorder_->InModalRun());
    Report(1, Done);
    Report(2, Done);
    // The job has ended once the results are written; now a close is a cancel.
    ASSERT_TRUE(WaitUntil([&] { return folder_.AddressValue(u"2", u"RESULT") == u"0"; }));
    recorder_->PressCloseBox();
  });
  const auto shown = Clock::now();
  EXPECT_EQ(dialog_->ShowModal(), ModalResult::Cancel);
  EXPECT_LT(Clock::now() - shown, milliseconds(600) + kSelfCloseMin);
  EXPECT_EQ(dialog_->FinalResult, 0);
}

TEST_F(DialogTest, HiddenModeHidesAtOnceAndStillEndsByItself) {
  dialog_->ShowDialog = false;
  StartWorker([&] {
    // Generous: a loaded machine may be slow to run the 1 ms hide timer.
    EXPECT_TRUE(WaitUntil([&] { return !recorder_->Visible(); }, milliseconds(5000)));
    EXPECT_TRUE(recorder_->InModalRun());
    Report(1, Done);
    Report(2, Done);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(recorder_->VisibilityHistory(), (std::vector<bool>{true, false}));
}

TEST(Dialog, WithoutRowsEndsAtItsFirstPollWithOk) {
  HostFolder folder;
  ScopedRecorder recorder;
  TransferDialog dialog(platform::SystemEnv(), platform::CreateView());
  dialog.ApplicationPath = folder.Path16();
  dialog.LoadLanguage();
  const auto shown = Clock::now();
  EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
  const auto elapsed = Clock::now() - shown;
  EXPECT_EQ(dialog.FinalResult, 0);
  EXPECT_GE(elapsed, kSelfCloseMin);
  EXPECT_LE(elapsed, kSelfCloseMax);
  // Language.ini learned what the dialog showed.
  EXPECT_TRUE(folder.Dir().Exists("Language.ini"));
}

TEST(Dialog, DestructionDeletesTheFrameFile) {
  HostFolder folder;
  ScopedRecorder recorder;
  folder.Dir().Write("tmp/frames.bin", std::string(1500, '\0'));
  {
    TransferDialog dialog(platform::SystemEnv(), platform::CreateView());
    dialog.TempFilePath = folder.Path16() + u"tmp/frames.bin";
  }
  EXPECT_FALSE(folder.Dir().Exists("tmp/frames.bin"));
  // The view outlives the dialog and gets no more calls from it.
  recorder->ProcessPendingEvents();
}

}  // namespace
}  // namespace veltrax
