// The terminal view: one line per change of a row on a pipe, in-place
// redraws cut to the terminal's width, the progress bar from a send's
// percent, the keys, and hiding. A scripted dialog drives it on its own
// event loop, one step per timer tick.
#include "veltrax/terminal_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "veltrax/terminal_text.h"

namespace veltrax::tool {
namespace {

using platform::TimerId;

// Sets the dialog's texts on show like the library's dialog, then runs one
// step per 5 ms tick and ends the run after the last.
class ScriptedDialog : public platform::ViewEvents {
 public:
  ScriptedDialog(TerminalView& view, std::vector<std::function<void()>> steps)
      : view_(view), steps_(std::move(steps)) {}

  void OnShow() override {
    view_.SetTitle(u"数据传输...");
    view_.SetButtonCaption(u"中止");
    const char16_t* headings[] = {u"秤号", u"IP地址", u"端口号", u"状态"};
    for (int c = 0; c < 4; ++c) view_.SetCell(c, 0, headings[c]);
    view_.StartTimer(TimerId::Poll, 5);
  }
  void OnTimer(TimerId) override {
    if (next_ < steps_.size()) {
      steps_[next_++]();
    } else {
      view_.StopTimer(TimerId::Poll);
      view_.EndModal(platform::ModalResult::Ok);
    }
  }
  void OnButtonClick() override { ++clicks; }
  bool OnCloseQuery() override { return true; }

  int clicks = 0;

 private:
  TerminalView& view_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

struct ViewRun {
  std::string output;
  std::vector<int> clicks;  // after each step
};

// A view with two scale rows, run through the steps.
ViewRun RunView(bool live, int columns, int lines,
                const std::function<std::vector<std::function<void()>>(TerminalView&, ViewRun&,
                                                                       ScriptedDialog*&)>& script) {
  ViewRun run;
  TerminalViewOptions options;
  options.live = live;
  options.columns = columns;
  options.lines = lines;
  options.take_keys = false;
  options.write = [&run](const std::string& text) { run.output += text; };
  TerminalView view(options);
  view.SetRowCount(3);
  const char16_t* rows[2][3] = {{u"1", u"127.0.0.1", u"5001"}, {u"12", u"10.0.0.2", u"3001"}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) view.SetCell(c, r + 1, rows[r][c]);
    view.SetCell(3, r + 1, u"初始化...");
  }
  ScriptedDialog* dialog = nullptr;
  std::vector<std::function<void()>> steps = script(view, run, dialog);
  ScriptedDialog events(view, std::move(steps));
  dialog = &events;
  view.SetEvents(&events);
  view.RunModal();
  return run;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalView, OnAPipeEachChangeOfARowIsOneLine) {
  ViewRun run = RunView(false, 80, 24, [](TerminalView& view, ViewRun&, ScriptedDialog*&) {
    return std::vector<std::function<void()>>{
        [&view] { view.PostCell(3, 1, u"连接中..."); },
        // The same text again is no change.
        [&view] { view.PostCell(3, 1, u"连接中..."); },
        [&view] { view.PostCell(3, 2, u"下发中,50%(已发 7 条),0s..."); },
        [&view] { view.SetButtonCaption(u"完成"); },
    };
  });
  EXPECT_EQ(run.output,
            "== 数据传输... ==\n"
            "秤号  IP地址     端口号  状态\n"
            "1     127.0.0.1  5001    初始化...\n"
            "12    10.0.0.2   3001    初始化...\n"
            "[ 中止 ]  Ctrl-C: stop\n"
            "1     127.0.0.1  5001    连接中...\n"
            "12    10.0.0.2   3001    [##########----------]  50% 下发中,50%(已发 7 条),0s...\n"
            "[ 完成 ]  Enter or Ctrl-C: close\n");
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

TEST(TerminalView, OnATerminalTheBlockIsRedrawnInPlaceAndCutToTheWidth) {
  ViewRun run = RunView(true, 40, 24, [](TerminalView& view, ViewRun&, ScriptedDialog*&) {
    return std::vector<std::function<void()>>{
        // Two cells in one pass make one redraw.
        [&view] {
          view.PostCell(3, 1, u"下发中,100%(已发 7 条),0s...");
          view.PostCell(3, 2, u"连接中...");
        },
        [] {},  // nothing changed: nothing drawn
        [&view] { view.PostCell(3, 2, u"连接异常"); },
    };
  });
  // Title, heading, two rows and the button: five lines, drawn three times,
  // each later drawing first moving up over the last.
  EXPECT_EQ(Count(run.output, "\r\x1b[5A"), 2u) << run.output;
  EXPECT_EQ(Count(run.output, "\x1b[J"), 3u);
  // Every line between the escapes fits in 39 cells.
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    std::string line = run.output.substr(start, end - start);
    const size_t clear = line.rfind("\x1b[2K");
    if (clear != std::string::npos) line = line.substr(clear + 4);
    std::u16string wide;
    for (size_t i = 0; i < line.size();) {
      // Decode just enough UTF-8 for the width check.
      unsigned char b = static_cast<unsigned char>(line[i]);
      char32_t cp = b;
      int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (n > 1) cp = b & (0xFF >> (n + 1));
      for (int k = 1; k < n && i + k < line.size(); ++k) cp = (cp << 6) | (line[i + k] & 0x3F);
      wide += static_cast<char16_t>(cp);
      i += n;
    }
    EXPECT_LE(DisplayWidth(wide), 39) << line;
    start = end + 1;
  }
  // The last drawing holds the last texts; the bar of a full send is cut
  // off by the width.
  EXPECT_NE(run.output.rfind("连接异常"), std::string::npos);
  EXPECT_NE(run.output.find("[#############"), std::string::npos);
  EXPECT_EQ(run.output.find("100%"), std::string::npos);
}

TEST(TerminalView, AGridTallerThanTheTerminalShowsItsFirstRowsAndACount) {
  ViewRun run = RunView(true, 80, 7, [](TerminalView& view, ViewRun&, ScriptedDialog*&) {
    return std::vector<std::function<void()>>{[&view] {
      view.SetRowCount(5);
      view.SetCell(0, 3, u"3");
      view.SetCell(0, 4, u"4");
    }};
  });
  // Five lines fit a 7-line screen with one to spare: title, heading, two
  // rows, the button; four rows need the count line and never move the
  // cursor up more than six lines.
  EXPECT_NE(run.output.find("\r\x1b[5A"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\x1b[7A"), std::string::npos);
  const size_t last = run.output.rfind("\r\x1b[");
  ASSERT_NE(last, std::string::npos);
  const std::string drawing = run.output.substr(last);
  EXPECT_NE(drawing.find("... 2 more scales"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("\x1b[2K12 "), std::string::npos);  // the second row is shown
  EXPECT_EQ(drawing.find("\x1b[2K3 "), std::string::npos);   // the third is counted
  EXPECT_EQ(drawing.find("\x1b[2K4 "), std::string::npos);
}

TEST(TerminalView, EnterPressesTheButtonOnlyOnceItIsTheCloseButton) {
  ViewRun run =
      RunView(false, 80, 24, [](TerminalView& view, ViewRun& run, ScriptedDialog*& dialog) {
        auto note = [&run, &dialog] { run.clicks.push_back(dialog->clicks); };
        return std::vector<std::function<void()>>{
            [&view] { view.OnEnter(); },
            [&view, note] {
              note();  // Enter on Stop did nothing
              view.OnInterrupt();
            },
            [&view, note] {
              note();  // Ctrl-C pressed Stop
              view.SetButtonCaption(u"完成");
              view.OnEnter();
            },
            [&view, note] {
              note();  // Enter pressed the close button
              view.OnInterrupt();
            },
            note,  // so did Ctrl-C
        };
      });
  EXPECT_EQ(run.clicks, (std::vector<int>{0, 1, 2, 3}));
}

TEST(TerminalView, AHiddenDialogLeavesNothingOnScreenAndKeepsItsRows) {
  std::vector<std::string> rows;
  bool hidden = false;
  ViewRun run = RunView(true, 80, 24, [&](TerminalView& view, ViewRun&, ScriptedDialog*&) {
    return std::vector<std::function<void()>>{
        [&view] { view.Hide(); },
        [&view] { view.PostCell(3, 1, u"下发成功, 7 条(0s)！"); },
        [&view, &rows, &hidden] {
          rows = view.RowLines();
          hidden = view.WasHidden();
          view.OnInterrupt();  // no dialog on screen: no press
        },
    };
  });
  // Drawn once (five lines), then erased; nothing after.
  const std::string erase = "\r\x1b[5A\x1b[J";
  ASSERT_GE(run.output.size(), erase.size());
  EXPECT_EQ(run.output.substr(run.output.size() - erase.size()), erase);
  EXPECT_EQ(run.output.find("下发成功"), std::string::npos);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(rows, (std::vector<std::string>{"1     127.0.0.1  5001    下发成功, 7 条(0s)！",
                                            "12    10.0.0.2   3001    初始化..."}));
}

TEST(TerminalText, PercentOfAStatusText) {
  struct Case {
    std::u16string status;
    int percent;
  } cases[] = {
      {u"下发中,45%(已发 10 条),3s...", 45},
      {u"删除中,0%(已删除 0 条),0s...", 0},
      {u"Sending, 100% (70 records), 2s...", 100},
      {u"done 5 records, 100%% sure? 7%", 100},
      {u"回收中,已回收 12 条,1s...", -1},
      {u"% first, then 3%", 3},
      {u"99999999999999%", 100},
      {u"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.status), c.percent);
  EXPECT_EQ(ProgressBar(50, 10), u"[#####-----]  50%");
  EXPECT_EQ(ProgressBar(7, 10), u"[----------]   7%");
  EXPECT_EQ(ProgressBar(100, 4), u"[####] 100%");
}

TEST(TerminalText, WidthsCountWideCharactersTwice) {
  EXPECT_EQ(DisplayWidth(u"abc"), 3);
  EXPECT_EQ(DisplayWidth(u"下发成功！"), 10);
  EXPECT_EQ(DisplayWidth(u"a\x1b"), 1);
  EXPECT_EQ(DisplayWidth(u"\U00020000x"), 3);  // a wide character beyond the BMP
  // Never cut inside a wide character or a surrogate pair.
  EXPECT_EQ(ClipToWidth(u"a下发", 4), u"a下");
  EXPECT_EQ(ClipToWidth(u"a下发", 2), u"a");
  EXPECT_EQ(ClipToWidth(u"\U00020000\U00020000", 3), u"\U00020000");
  EXPECT_EQ(PadToWidth(u"秤号", 6), u"秤号  ");
  EXPECT_EQ(PadToWidth(u"toolong", 3), u"toolong");
}

}  // namespace
}  // namespace veltrax::tool
