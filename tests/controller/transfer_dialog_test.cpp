// The dialog's end rules in virtual time: rows from the job's scale list,
// states reported through the job's reporter, the button and the close box
// pressed at chosen virtual moments, and the poll, the end pause and the
// self-close timed on the job's clock.
#include "controller/transfer_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "controller/job.h"
#include "controller/virtual_dialog.h"
#include "handoff/worker_state.h"
#include "platform/utf.h"
#include "support/recorder_view.h"
#include "support/transfer_fixture.h"

namespace veltrax {
namespace {

using platform::ModalResult;
using testing::CallJob;
using testing::HostFolder;
using testing::ScopedRecorder;
using testing::VirtualClock;
using testing::VirtualView;

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

const char kTwoScales[] = "[1]\nIP=127.0.0.1\n[2]\nIP=127.0.0.2\n";

// The self-close comes 500 ms plus four 500 ms ticks after the poll that
// finds the job over, which is at most one poll after the last report.
constexpr uint32_t kSelfCloseMin = 2500;
constexpr uint32_t kSelfCloseMax = kSelfCloseMin + kPollIntervalMs;

// A job of two rows in a fresh folder; the workers' reports are the test's
// steps.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    call_ = folder_.MakeCall(clock_, view_);
    const std::string list = "1,2";
    ASSERT_EQ(call_->LoadScaleList(&list, 0), 2);
  }

  Job& Drawn() { return call_->job; }
  TransferDialog& Dialog() { return *call_->dialog; }

  // The call's result as a transfer call forms it.
  int32_t RunCall() {
    const ModalResult result = Dialog().ShowModal();
    returned_ = clock_.Now();
    return result == ModalResult::Ok ? Drawn().final_result : -1;
  }

  // A report of this job's worker for row, at the current virtual moment.
  int Report(int row, WorkerState state) {
    return Drawn().reporter->Report(ReportKind::Send, state, 1000, row, clock_.Now(), 3, 0);
  }

  bool CaptionEverWas(const std::u16string& caption) const {
    const auto& history = view_->CaptionHistory();
    return std::find(history.begin(), history.end(), caption) != history.end();
  }

  VirtualClock clock_;
  std::shared_ptr<VirtualView> view_ = std::make_shared<VirtualView>(clock_);
  HostFolder folder_{kTwoScales};
  std::unique_ptr<CallJob> call_;
  uint32_t returned_ = 0;
};

TEST_F(DialogTest, EveryRowDoneClosesItselfWithOk) {
  uint32_t last_report = 0;
  view_->At(0, [&] {
    EXPECT_EQ(Report(1, WorkerState::Transferring), 1);
    EXPECT_EQ(Report(1, WorkerState::Done), 1);
  });
  view_->At(300, [&] {
    last_report = clock_.Now();
    EXPECT_EQ(Report(2, WorkerState::Done), 1);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_GE(returned_ - last_report, kSelfCloseMin);
  EXPECT_LE(returned_ - last_report, kSelfCloseMax);

  EXPECT_FALSE(CaptionEverWas(u"完成"));
  EXPECT_EQ(view_->ButtonCaption(), u"中止");
  EXPECT_EQ(folder_.AddressValue(u"1", u"RESULT"), u"0");
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), u"0");
  Dialog().ProcessPendingEvents();
  EXPECT_EQ(U8(view_->Cell(kColumnStatus, 2)), "下发成功, 3 条(0s)！");
}

TEST_F(DialogTest, ShowSetsTheTextsAndFont) {
  view_->At(0, [&] {
    EXPECT_FALSE(view_->Title().empty());
    Report(1, WorkerState::Done);
    Report(2, WorkerState::Done);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(U8(view_->Title()), "数据传输...");
  EXPECT_EQ(U8(view_->Note()),
            "提醒:\r\n  1.秤号范围1-255,对应IP保存在ScaleAddress.ini中!  \r\n"
            "  2.此DLL文件只能在主线程中调用，不支持子线程中调用！");
  const char* headings[] = {"秤号", "IP地址", "端口号", "状态"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(U8(view_->Cell(column, 0)), headings[column]);
  }
  EXPECT_EQ(U8(view_->Font().face), "宋体");
  EXPECT_EQ(view_->Font().charset, 134);
  const auto widths = view_->ColumnWidths();
  EXPECT_EQ(widths[0], 50);
  EXPECT_EQ(widths[1], 100);
  EXPECT_EQ(widths[2], 50);
  EXPECT_GT(widths[3], 300);
  EXPECT_EQ(view_->RowHeight(), 20);
  EXPECT_EQ(view_->VisibilityHistory(), (std::vector<bool>{true, false}));
}

// The poll reads the rows every 200 ms of the job's clock, and not before.
TEST_F(DialogTest, ThePollFindsTheEndAtItsNextPeriod) {
  uint32_t end_seen = 0;
  view_->At(0, [&] { Report(1, WorkerState::Done); });
  view_->At(450, [&] { Report(2, WorkerState::Done); });
  // The poll at 600 finds every row over; the results are written once the
  // last texts have stood for 500 ms.
  view_->At(600, [&] { EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), u"<absent>"); });
  view_->At(600 + 500, [&] {
    EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), u"0");
    end_seen = view_->SinceModalStart();
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(end_seen, 1100u);
  EXPECT_EQ(view_->SinceModalStart(), 600u + kSelfCloseMin);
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
  view_->At(0, [&] {
    EXPECT_EQ(Report(1, c.stop ? WorkerState::Transferring : WorkerState::Done), 1);
    EXPECT_EQ(Report(2, c.stop ? WorkerState::Transferring : WorkerState::ConnectError), 1);
    if (c.stop) {
      view_->PressButton();
      EXPECT_TRUE(Drawn().stop_requested.load());
      // From the stop on, reports are refused and the rows keep their state.
      EXPECT_EQ(Report(1, WorkerState::Done), 0);
    }
  });
  uint32_t shown_at = 0;
  view_->AfterCaption(u"完成", [&] {
    shown_at = view_->SinceModalStart();
    if (c.press_when_done) view_->PressButton();
  });
  const ModalResult modal = Dialog().ShowModal();
  const uint32_t elapsed = view_->SinceModalStart();

  EXPECT_EQ(modal == ModalResult::Ok ? Drawn().final_result : -1, c.expected);
  EXPECT_EQ(Drawn().final_result, c.stop ? 99 : -1);
  // The first poll ends the job after the 500 ms pause.
  EXPECT_EQ(shown_at, kPollIntervalMs + 500);
  // A press ends the dialog at once; otherwise it closes itself.
  if (c.press_when_done) {
    EXPECT_EQ(modal, ModalResult::Ok);
    EXPECT_EQ(elapsed, shown_at);
  } else {
    EXPECT_EQ(modal, ModalResult::Cancel);
    EXPECT_GE(elapsed, kSelfCloseMin);
    EXPECT_LE(elapsed, kSelfCloseMax);
  }
  EXPECT_EQ(folder_.AddressValue(u"1", u"RESULT"), c.stop ? u"2" : u"0");
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), c.result2);
  EXPECT_EQ(Drawn().rows[1].row_state.load(),
            c.stop ? StateNumber(WorkerState::Transferring) : StateNumber(WorkerState::Done));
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
  WorkerState state2;  // row 2's last report; Transferring: Stop is pressed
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
  view_->SetKeepsEndWait(false);
  uint32_t last = 0;
  view_->At(100, [&] {
    EXPECT_EQ(Report(1, WorkerState::Done), 1);
    EXPECT_EQ(Report(2, c.state2), 1);
    if (c.state2 == WorkerState::Transferring) view_->PressButton();
    last = clock_.Now();
  });
  EXPECT_EQ(RunCall(), c.expected);
  // The next poll, with no pause or countdown behind it.
  EXPECT_EQ(returned_ - last, kPollIntervalMs - 100);
  EXPECT_EQ(view_->Outcomes(),
            (std::vector<std::pair<int, int32_t>>{{1, StateNumber(WorkerState::Done)},
                                                  {2, StateNumber(c.state2)}}));
  EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), platform::DecimalUtf16(StateNumber(c.state2)));
  EXPECT_EQ(CaptionEverWas(u"完成"), c.expected != 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, DialogWithoutEndWaitTest,
                         ::testing::Values(NoWaitCase{"Succeeded", WorkerState::Done, 0},
                                           NoWaitCase{"Failed", WorkerState::ConnectError, -1},
                                           NoWaitCase{"Stopped", WorkerState::Transferring, 99}),
                         [](const ::testing::TestParamInfo<NoWaitCase>& info) {
                           return info.param.name;
                         });

// A row's last text is on screen when its job ends, however the worker's
// report and the poll fall: the text is posted before the state it shows,
// and a view without the end wait (whose run ends at the poll that finds the
// job over) is shown what is still posted before the end.
TEST_F(DialogTest, AReportPostsItsTextBeforeTheRowTakesItsState) {
  std::vector<int32_t> state_at_post;
  view_->WhenPosted(
      [&](int row) { state_at_post.push_back(Drawn().rows[static_cast<size_t>(row)].row_state); });
  view_->At(0, [&] {
    Report(1, WorkerState::Transferring);
    Report(1, WorkerState::Done);
    Report(2, WorkerState::Done);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(state_at_post, (std::vector<int32_t>{StateNumber(WorkerState::Connecting),
                                                 StateNumber(WorkerState::Transferring),
                                                 StateNumber(WorkerState::Connecting)}));
}

TEST_F(DialogTest, WithoutTheEndWaitTheTextOfAReportJustBeforeThePollIsShown) {
  view_->SetKeepsEndWait(false);
  view_->At(0, [&] { EXPECT_EQ(Report(1, WorkerState::Done), 1); });
  view_->JustBeforeNextPoll([&] { EXPECT_EQ(Report(2, WorkerState::Done), 1); });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(view_->SinceModalStart(), kPollIntervalMs) << "the first poll ended the job";
  EXPECT_EQ(U8(view_->Cell(kColumnStatus, 1)), "下发成功, 3 条(0s)！");
  EXPECT_EQ(U8(view_->Cell(kColumnStatus, 2)), "下发成功, 3 条(0s)！");
}

TEST_F(DialogTest, TheCloseBoxIsRefusedDuringTheJobOnly) {
  view_->At(0, [&] {
    Report(1, WorkerState::Transferring);
    view_->PressCloseBox();
  });
  view_->At(600, [&] {
    EXPECT_TRUE(view_->InModalRun());
    Report(1, WorkerState::Done);
    Report(2, WorkerState::Done);
  });
  // The job has ended once the results are written; now a close is a cancel.
  view_->At(1400, [&] {
    EXPECT_EQ(folder_.AddressValue(u"2", u"RESULT"), u"0");
    view_->PressCloseBox();
  });
  EXPECT_EQ(Dialog().ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(view_->SinceModalStart(), 1400u);
  EXPECT_EQ(Drawn().final_result, 0);
}

TEST_F(DialogTest, HiddenModeHidesAtOnceAndStillEndsByItself) {
  Drawn().settings.show_dialog = false;
  view_->At(2, [&] {
    EXPECT_FALSE(view_->Visible());
    EXPECT_TRUE(view_->InModalRun());
    Report(1, WorkerState::Done);
    Report(2, WorkerState::Done);
  });
  EXPECT_EQ(RunCall(), 0);
  EXPECT_EQ(view_->VisibilityHistory(), (std::vector<bool>{true, false}));
}

TEST(Dialog, WithoutRowsEndsAtItsFirstPollWithOk) {
  HostFolder folder;
  VirtualClock clock;
  auto view = std::make_shared<VirtualView>(clock);
  Job job(clock);
  job.settings.application_path = folder.Path16();
  job.LoadLanguage();
  TransferDialog dialog(view, job);
  EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
  EXPECT_EQ(job.final_result, 0);
  EXPECT_EQ(view->SinceModalStart(), kPollIntervalMs + kSelfCloseMin);
  // Language.ini learned what the dialog showed.
  EXPECT_TRUE(folder.Dir().Exists("Language.ini"));
}

TEST(Dialog, TheEndOfTheCallDeletesTheFrameFile) {
  HostFolder folder;
  ScopedRecorder recorder;
  folder.Dir().Write("tmp/frames.bin", std::string(1500, '\0'));
  {
    Job job(platform::SystemEnv());
    TransferDialog dialog(platform::CreateView(), job);
    job.frame_file = folder.Path16() + u"tmp/frames.bin";
  }
  EXPECT_FALSE(folder.Dir().Exists("tmp/frames.bin"));
  // The view outlives the dialog and gets no more calls from it.
  recorder->ProcessPendingEvents();
}

}  // namespace
}  // namespace veltrax
