// The progress dialog on a terminal. Built on the headless view (its event
// loop, timers and posted cells), it draws the dialog's title, grid and
// button as text: on a terminal it redraws the block in place with ANSI
// cursor movement; on a pipe or file it prints one line for every change of
// a row. A send row's status gets a progress bar drawn from its percent.
//
// Keys: Ctrl-C presses the button (Stop while the job runs); Enter presses it
// only once it has become the close button ("完成").
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless_view.h"
#include "veltrax/console.h"

namespace veltrax::tool {

struct TerminalViewOptions {
  bool live = false;  // redraw in place (a terminal); else one line per change
  int columns = 80;   // live lines are cut to fit, so they never wrap
  int lines = 24;     // live: a longer grid shows its first rows and a count
  // Receives UTF-8 output; called on the view's thread.
  std::function<void(const std::string&)> write;
  // Becomes the key target while the dialog is on screen.
  bool take_keys = true;
  // The dialog's pause and self-close after a job; without it the run ends
  // as soon as every row is final.
  bool end_wait = true;
  // The job runs with the dialog hidden: no Stop hint is drawn.
  bool hidden = false;
};

// One row as the job left it.
struct RowSummary {
  std::string scale, address, port;  // the grid's cells, UTF-8
  std::string status;                // the last status text shown
  bool final = false;                // an outcome was given (the job ended)
  int32_t state = 0;
  int32_t count = 0;     // the worker's last count
  uint32_t seconds = 0;  // the worker's seconds at its last report
  std::string reason;    // why it ended so, when known
};

class TerminalView : public platform::HeadlessView, public KeyTarget {
 public:
  explicit TerminalView(TerminalViewOptions options);
  ~TerminalView() override;

  void SetCell(int column, int row, const std::u16string& text) override;
  void SetRowCount(int rows) override;
  void SetTitle(const std::u16string& text) override;
  void SetButtonCaption(const std::u16string& text) override;
  bool KeepsEndWait() const override { return options_.end_wait; }
  void SetRowOutcome(int row, const platform::RowOutcome& outcome) override;
  void SetStartRefusal(const std::u16string& reason) override;
  // Kept for the tool to print once the job is over: written while the
  // dialog is drawn, a line would break its drawing.
  bool TakeWarning(const std::u16string& text) override;

  // Any thread: post a press into the view's loop.
  void OnInterrupt() override;
  void OnEnter() override;

  // The grid rows (without the heading) as the line form prints them; any
  // thread. The tool prints them after a job whose dialog was hidden.
  std::vector<std::string> RowLines() const;
  // The dialog was hidden at some point of its modal run; any thread.
  bool WasHidden() const;
  // Every grid row below the heading; the view's thread, or any thread once
  // the run is over.
  std::vector<RowSummary> Rows() const;
  // Why the library refused the job at its start (empty when it did not),
  // and the call's warnings, UTF-8; the view's thread, or any thread once
  // the call has returned.
  const std::string& StartRefusal() const { return start_refusal_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }

 protected:
  void VisibilityChanged(bool visible) override;

 private:
  std::u16string RowText(int row, const int (&widths)[platform::kGridColumns]) const;
  void ColumnWidthsNow(int (&widths)[platform::kGridColumns]) const;
  std::vector<std::u16string> Block() const;
  std::u16string ButtonLine() const;
  void FirstDraw();
  void ScheduleRedraw();
  void Redraw();
  void Erase();
  void Write(const std::u16string& text);

  const TerminalViewOptions options_;
  // View's thread only.
  bool on_screen_ = false;       // shown and drawn at least once
  bool redraw_posted_ = false;   // live: one redraw is queued
  int drawn_lines_ = 0;          // live: lines of the block on screen
  int captions_since_show_ = 0;  // the first is Stop, a later one the close button
  bool finished_ = false;        // the button is the close button
  std::atomic<bool> was_hidden_{false};
  std::vector<platform::RowOutcome> outcomes_;  // by row; final_ marks those given
  std::vector<bool> final_;
  std::string start_refusal_;
  std::vector<std::string> warnings_;
  std::atomic<bool> key_target_{false};
};

}  // namespace veltrax::tool
