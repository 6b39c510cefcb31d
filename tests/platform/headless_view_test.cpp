#include "platform/headless_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/recorder_view.h"

namespace veltrax::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Handlers a test scripts with lambdas; counts what ran.
struct ScriptedEvents : ViewEvents {
  std::function<void()> on_show = [] {};
  std::function<void(TimerId)> on_timer = [](TimerId) {};
  std::function<void()> on_click = [] {};
  bool allow_close = true;
  int timer_fires[kTimerCount] = {0, 0, 0};
  int close_queries = 0;

  void OnShow() override { on_show(); }
  void OnTimer(TimerId timer) override {
    ++timer_fires[static_cast<int>(timer)];
    on_timer(timer);
  }
  void OnButtonClick() override { on_click(); }
  bool OnCloseQuery() override {
    ++close_queries;
    return allow_close;
  }
};

TEST(HeadlessView, TimersRepeatUntilStoppedAndEndModalEndsAfterTheHandler) {
  HeadlessView view;
  ScriptedEvents events;
  view.SetEvents(&events);
  events.on_show = [&] {
    view.StartTimer(TimerId::Poll, 20);
    view.StartTimer(TimerId::AutoHide, 1);
  };
  int after_end = 0;
  events.on_timer = [&](TimerId timer) {
    if (timer == TimerId::AutoHide) view.StopTimer(TimerId::AutoHide);
    if (timer == TimerId::Poll && events.timer_fires[0] == 5) {
      view.EndModal(ModalResult::Ok);
      ++after_end;  // the handler still runs to its end
    }
  };
  const auto start = Clock::now();
  EXPECT_EQ(view.RunModal(), ModalResult::Ok);
  EXPECT_GE(Clock::now() - start, milliseconds(95));
  EXPECT_EQ(events.timer_fires[0], 5);
  EXPECT_EQ(events.timer_fires[2], 1);  // stopped in its first event
  EXPECT_EQ(events.timer_fires[1], 0);  // never started
  EXPECT_EQ(after_end, 1);
  EXPECT_FALSE(view.Visible());
}

TEST(HeadlessView, PostedCellsFromOtherThreadsArriveAndMissingRowsAreDropped) {
  HeadlessView view;
  ScriptedEvents events;
  view.SetEvents(&events);
  view.SetRowCount(3);
  std::thread poster;
  events.on_show = [&] {
    poster = std::thread([&] {
      for (int i = 0; i < 200; ++i)
        view.PostCell(3, 1 + i % 2, u"t" + std::u16string(1, u'0' + i % 10));
      view.PostCell(3, 3, u"no such row");
      view.PostCell(4, 1, u"no such column");
      view.PostCell(0, 2, u"last");
    });
  };
  events.on_timer = [&](TimerId) {
    if (view.Cell(0, 2) == u"last") view.EndModal(ModalResult::Cancel);
  };
  view.StartTimer(TimerId::Poll, 5);
  EXPECT_EQ(view.RunModal(), ModalResult::Cancel);
  poster.join();
  EXPECT_EQ(view.Cell(3, 1), u"t8");
  EXPECT_EQ(view.Cell(3, 2), u"t9");
  EXPECT_EQ(view.RowCount(), 3);
  EXPECT_EQ(view.Cell(3, 3), u"");
}

TEST(HeadlessView, CloseAsksTheHandlerAndEndsWithCancelOnlyWhenAllowed) {
  testing::RecorderView view;
  ScriptedEvents events;
  view.SetEvents(&events);
  events.allow_close = false;
  events.on_show = [&] { view.PressCloseBox(); };
  events.on_click = [&] {
    events.allow_close = true;
    view.PressCloseBox();
  };
  events.on_timer = [&](TimerId) {
    view.StopTimer(TimerId::Poll);
    EXPECT_EQ(events.close_queries, 1);  // the refused close did not end the run
    view.PressButton();
  };
  view.StartTimer(TimerId::Poll, 50);
  view.EndModal(ModalResult::Ok);  // before the run: does not end it
  EXPECT_EQ(view.RunModal(), ModalResult::Cancel);
  EXPECT_EQ(events.close_queries, 2);
  EXPECT_EQ(view.VisibilityHistory(), (std::vector<bool>{true, false}));
}

TEST(HeadlessView, ProcessPendingEventsRunsWhatIsDueWithoutWaiting) {
  HeadlessView view;
  ScriptedEvents events;
  view.SetEvents(&events);
  view.SetRowCount(2);
  view.StartTimer(TimerId::Poll, 200);
  view.PostCell(1, 1, u"posted");
  const auto start = Clock::now();
  view.ProcessPendingEvents();
  EXPECT_LT(Clock::now() - start, milliseconds(150));
  EXPECT_EQ(view.Cell(1, 1), u"posted");
  EXPECT_EQ(events.timer_fires[0], 0);  // not due yet

  std::this_thread::sleep_for(milliseconds(250));
  view.ProcessPendingEvents();
  EXPECT_EQ(events.timer_fires[0], 1);
  view.ProcessPendingEvents();
  EXPECT_EQ(events.timer_fires[0], 1);  // the next interval starts anew
}

// Counts the cells the view's thread shows.
class CountingView : public HeadlessView {
 public:
  void SetCell(int column, int row, const std::u16string& text) override {
    ++shown;
    HeadlessView::SetCell(column, row, text);
  }
  using HeadlessView::PostAction;
  std::atomic<int> shown{0};
};

// Workers report every frame; a row's cell still waiting to be shown takes
// the newer text instead of queueing behind it.
TEST(HeadlessView, AWaitingCellTakesTheNewerText) {
  CountingView view;
  view.SetRowCount(3);
  for (int i = 0; i < 100; ++i) {
    view.PostCell(3, 1, u"a" + std::u16string(1, u'0' + i % 10));
    view.PostCell(3, 2, u"b" + std::u16string(1, u'0' + i % 10));
  }
  view.ProcessPendingEvents();
  EXPECT_EQ(view.shown.load(), 2);
  EXPECT_EQ(view.Cell(3, 1), u"a9");
  EXPECT_EQ(view.Cell(3, 2), u"b9");
}

// An action posted between two texts of a cell sees the first: the second
// queues behind the action instead of replacing the first. Once a pass has
// shown the queue, texts of a cell merge again.
TEST(HeadlessView, AnActionKeepsItsPlaceBetweenTwoTextsOfACell) {
  CountingView view;
  view.SetRowCount(3);
  std::vector<std::u16string> seen;
  view.PostCell(3, 1, u"a1");
  view.PostCell(3, 2, u"b1");
  view.PostAction([&] { seen.push_back(view.Cell(3, 1)); });
  view.PostCell(3, 1, u"a2");
  view.PostCell(3, 1, u"a3");
  view.ProcessPendingEvents();
  EXPECT_EQ(seen, std::vector<std::u16string>{u"a1"});
  EXPECT_EQ(view.Cell(3, 1), u"a3");
  EXPECT_EQ(view.shown.load(), 3) << "a1, b1, then a3 in place of a2";

  view.shown = 0;
  for (const char16_t* text : {u"a4", u"a5", u"a6"}) view.PostCell(3, 1, text);
  view.ProcessPendingEvents();
  EXPECT_EQ(view.shown.load(), 1);
  EXPECT_EQ(view.Cell(3, 1), u"a6");
}

// While the poll timer runs, posts do not wake the view's thread: cells are
// shown when the timer is due. With no timer a post still wakes it.
TEST(HeadlessView, PostsWakeTheViewAtMostOncePerPollPeriod) {
  CountingView view;
  ScriptedEvents events;
  view.SetEvents(&events);
  view.SetRowCount(2);
  std::thread poster;
  std::atomic<bool> posting{true};
  events.on_show = [&] {
    poster = std::thread([&] {
      const auto until = Clock::now() + milliseconds(400);
      for (int i = 0; Clock::now() < until; ++i) {
        view.PostCell(3, 1, u"n" + std::u16string(1, u'0' + i % 10));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      view.PostCell(3, 1, u"last");
      posting = false;
    });
  };
  events.on_timer = [&](TimerId) {
    if (!posting && view.Cell(3, 1) == u"last") view.EndModal(ModalResult::Ok);
  };
  view.StartTimer(TimerId::Poll, 100);
  EXPECT_EQ(view.RunModal(), ModalResult::Ok);
  poster.join();
  // A pass shows the batch it took and then the cells that came while it
  // showed them, so a row's cell is shown at most twice per timer fire;
  // a wake per post would show it hundreds of times.
  EXPECT_LE(view.shown.load(), 2 * events.timer_fires[0] + 2);

  // No timer running: the post itself wakes the run.
  HeadlessView idle;
  ScriptedEvents idle_events;
  idle.SetEvents(&idle_events);
  idle.SetRowCount(2);
  std::thread watcher;
  idle_events.on_show = [&] {
    watcher = std::thread([&] {
      idle.PostCell(3, 1, u"shown");
      const auto until = Clock::now() + std::chrono::seconds(10);
      while (idle.Cell(3, 1) != u"shown" && Clock::now() < until)
        std::this_thread::sleep_for(milliseconds(5));
      idle.EndModal(ModalResult::Ok);
    });
  };
  const auto start = Clock::now();
  EXPECT_EQ(idle.RunModal(), ModalResult::Ok);
  watcher.join();
  EXPECT_EQ(idle.Cell(3, 1), u"shown");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace veltrax::platform
