#include "veltrax/terminal_view.h"

#include <algorithm>
#include <utility>

#include "platform/utf.h"
#include "veltrax/terminal_text.h"

namespace veltrax::tool {
namespace {

constexpr int kBarCells = 20;
constexpr int kStatusColumn = 3;
const std::u16string kGap = u"  ";

std::u16string TrimRight(std::u16string text) {
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

}  // namespace

TerminalView::TerminalView(TerminalViewOptions options) : options_(std::move(options)) {}

TerminalView::~TerminalView() {
  if (key_target_.load()) SetKeyTarget(nullptr);
}

void TerminalView::SetCell(int column, int row, const std::u16string& text) {
  const std::u16string before = Cell(column, row);
  HeadlessView::SetCell(column, row, text);
  if (!on_screen_ || Cell(column, row) == before) return;
  if (options_.live) {
    ScheduleRedraw();
  } else if (row > 0) {
    int widths[platform::kGridColumns];
    ColumnWidthsNow(widths);
    Write(TrimRight(RowText(row, widths)) + u"\n");
  }
}

void TerminalView::SetRowCount(int rows) {
  HeadlessView::SetRowCount(rows);
  if (on_screen_ && options_.live) ScheduleRedraw();
}

void TerminalView::SetTitle(const std::u16string& text) {
  HeadlessView::SetTitle(text);
  if (on_screen_ && options_.live) ScheduleRedraw();
}

void TerminalView::SetButtonCaption(const std::u16string& text) {
  const std::u16string before = ButtonCaption();
  HeadlessView::SetButtonCaption(text);
  if (!Visible()) return;
  // The dialog names its button once when it is shown (Stop); a later,
  // different caption is the close button of a job that did not succeed.
  if (++captions_since_show_ > 1 && text != before) finished_ = true;
  if (!on_screen_) return;
  if (options_.live) {
    ScheduleRedraw();
  } else {
    Write(ButtonLine() + u"\n");
  }
}

void TerminalView::OnInterrupt() {
  PostAction([this] {
    if (on_screen_ && Events() != nullptr) Events()->OnButtonClick();
  });
}

void TerminalView::OnEnter() {
  PostAction([this] {
    if (on_screen_ && finished_ && Events() != nullptr) Events()->OnButtonClick();
  });
}

std::vector<std::string> TerminalView::RowLines() const {
  int widths[platform::kGridColumns];
  ColumnWidthsNow(widths);
  std::vector<std::string> lines;
  for (int row = 1; row < RowCount(); ++row) {
    lines.push_back(platform::Utf16ToUtf8(TrimRight(RowText(row, widths))));
  }
  return lines;
}

bool TerminalView::WasHidden() const { return was_hidden_.load(); }

void TerminalView::SetRowOutcome(int row, const platform::RowOutcome& outcome) {
  if (row < 1) return;
  if (outcomes_.size() <= static_cast<size_t>(row)) {
    outcomes_.resize(static_cast<size_t>(row) + 1);
    final_.resize(static_cast<size_t>(row) + 1, false);
  }
  outcomes_[static_cast<size_t>(row)] = outcome;
  final_[static_cast<size_t>(row)] = true;
}

void TerminalView::SetStartRefusal(const std::u16string& reason) {
  start_refusal_ = platform::Utf16ToUtf8(reason);
}

bool TerminalView::TakeWarning(const std::u16string& text) {
  warnings_.push_back(platform::Utf16ToUtf8(text));
  return true;
}

std::vector<RowSummary> TerminalView::Rows() const {
  std::vector<RowSummary> rows;
  for (int row = 1; row < RowCount(); ++row) {
    RowSummary r;
    r.scale = platform::Utf16ToUtf8(Cell(0, row));
    r.address = platform::Utf16ToUtf8(Cell(1, row));
    r.port = platform::Utf16ToUtf8(Cell(2, row));
    r.status = platform::Utf16ToUtf8(Cell(kStatusColumn, row));
    const size_t at = static_cast<size_t>(row);
    if (at < final_.size() && final_[at]) {
      r.final = true;
      r.state = outcomes_[at].state;
      r.count = outcomes_[at].count;
      r.seconds = outcomes_[at].seconds;
      r.reason = platform::Utf16ToUtf8(outcomes_[at].reason);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

void TerminalView::VisibilityChanged(bool visible) {
  if (visible) {
    captions_since_show_ = 0;
    finished_ = false;
    if (options_.take_keys) {
      SetKeyTarget(this);
      key_target_.store(true);
    }
    // Drawn once the dialog has set its texts and headings (its show
    // handler runs right after this), on the loop's first pass.
    PostAction([this] { FirstDraw(); });
    return;
  }
  if (key_target_.exchange(false)) SetKeyTarget(nullptr);
  if (!on_screen_) return;
  if (InModalRun()) {
    // Hidden during the run: nothing of the dialog stays on the screen.
    was_hidden_.store(true);
    if (options_.live) {
      Erase();
    } else {
      Write(u"(the dialog is hidden; the job goes on)\n");
    }
    on_screen_ = false;
    return;
  }
  // The run is over: the last state stays on the screen.
  if (options_.live && redraw_posted_) Redraw();
  on_screen_ = false;
}

void TerminalView::ColumnWidthsNow(int (&widths)[platform::kGridColumns]) const {
  for (int& w : widths) w = 0;
  for (int row = 0; row < RowCount(); ++row) {
    for (int column = 0; column < kStatusColumn; ++column) {
      widths[column] = std::max(widths[column], DisplayWidth(Cell(column, row)));
    }
  }
}

std::u16string TerminalView::RowText(int row, const int (&widths)[platform::kGridColumns]) const {
  std::u16string line;
  for (int column = 0; column < kStatusColumn; ++column) {
    line += PadToWidth(Cell(column, row), widths[column]) + kGap;
  }
  const std::u16string status = Cell(kStatusColumn, row);
  const int percent = row > 0 ? ProgressPercent(status) : -1;
  if (percent >= 0) line += ProgressBar(percent, kBarCells) + u" ";
  return line + status;
}

std::u16string TerminalView::ButtonLine() const {
  const std::u16string button = u"[ " + ButtonCaption() + u" ]";
  // A hidden dialog's button cannot be pressed (Ctrl-C ends the program),
  // and without the end wait the close button is never waited on.
  if (options_.hidden) return button;
  if (finished_) return options_.end_wait ? button + u"  Enter or Ctrl-C: close" : button;
  return button + u"  Ctrl-C: stop";
}

std::vector<std::u16string> TerminalView::Block() const {
  int widths[platform::kGridColumns];
  ColumnWidthsNow(widths);
  std::vector<std::u16string> lines;
  lines.push_back(Title());
  int rows = RowCount();
  int left_out = 0;
  // The cursor cannot move up past the top of the screen, so a drawing in
  // place must fit in it: title, heading, rows, a count line and the button.
  if (options_.live && rows + 2 > options_.lines - 1) {
    const int fit = std::max(options_.lines - 5, 1) + 1;
    left_out = rows - fit;
    rows = fit;
  }
  for (int row = 0; row < rows; ++row) lines.push_back(TrimRight(RowText(row, widths)));
  if (left_out > 0) lines.push_back(u"... " + platform::DecimalUtf16(left_out) + u" more scales");
  lines.push_back(ButtonLine());
  return lines;
}

void TerminalView::FirstDraw() {
  if (!Visible() || on_screen_) return;
  on_screen_ = true;
  if (options_.live) {
    Redraw();
    return;
  }
  const std::vector<std::u16string> lines = Block();
  std::u16string text = u"== " + lines.front() + u" ==\n";
  for (size_t i = 1; i < lines.size(); ++i) text += lines[i] + u"\n";
  Write(text);
}

void TerminalView::ScheduleRedraw() {
  // Every cell of one pass of the loop lands in one redraw.
  if (redraw_posted_) return;
  redraw_posted_ = true;
  PostAction([this] {
    if (!redraw_posted_) return;
    redraw_posted_ = false;
    Redraw();
  });
}

void TerminalView::Redraw() {
  redraw_posted_ = false;
  if (!on_screen_) return;
  const std::vector<std::u16string> lines = Block();
  std::u16string out;
  if (drawn_lines_ > 0) out += u"\r\x1b[" + platform::DecimalUtf16(drawn_lines_) + u"A";
  // One cell short of the width, so no line makes the terminal wrap and the
  // count of lines to move up stays right.
  const int cells = std::max(options_.columns - 1, 1);
  for (const std::u16string& line : lines) out += u"\x1b[2K" + ClipToWidth(line, cells) + u"\n";
  out += u"\x1b[J";
  drawn_lines_ = static_cast<int>(lines.size());
  Write(out);
}

void TerminalView::Erase() {
  if (drawn_lines_ == 0) return;
  Write(u"\r\x1b[" + platform::DecimalUtf16(drawn_lines_) + u"A\x1b[J");
  drawn_lines_ = 0;
}

void TerminalView::Write(const std::u16string& text) {
  if (options_.write) options_.write(platform::Utf16ToUtf8(text));
}

}  // namespace veltrax::tool
