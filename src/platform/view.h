// What the progress dialog needs of a user-interface toolkit. The controller
// drives the dialog only through this interface, so a native window, the
// headless view, a test recorder or a terminal view can stand behind it.
//
// Threads: every call but PostCell is made on the view's thread (the thread
// that runs RunModal, the host's calling thread). PostCell may be called from
// any thread and never waits for the view's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace veltrax::platform {

enum class ModalResult { Ok, Cancel };

enum class TimerId { Poll = 0, AutoClose = 1, AutoHide = 2 };
inline constexpr int kTimerCount = 3;

inline constexpr int kGridColumns = 4;

struct ViewFont {
  std::u16string face;
  int charset = 0;
};

// How a row of the grid ended: its final worker state (0 success, above 2
// a failure, 1 or 2 still running when the job was stopped).
struct RowOutcome {
  int32_t state = 0;
  int32_t count = 0;      // the worker's last count (records, frames or blocks)
  uint32_t seconds = 0;   // since the worker started, at its last report
  std::u16string reason;  // why the row ended so, in English; empty when unknown
};

// The dialog's handlers; all run on the view's thread.
class ViewEvents {
 public:
  virtual void OnShow() = 0;                // the modal run has shown the dialog
  virtual void OnTimer(TimerId timer) = 0;  // a started timer fired
  virtual void OnButtonClick() = 0;         // the button was pressed
  virtual bool OnCloseQuery() = 0;          // a close was asked for; true lets it happen

 protected:
  ~ViewEvents() = default;
};

class View {
 public:
  virtual ~View() = default;

  // The handlers to call; set once before RunModal, owned by the caller.
  virtual void SetEvents(ViewEvents* events) = 0;

  // Grid: rows include the heading row 0.
  virtual void SetRowCount(int rows) = 0;
  virtual void SetColumnWidths(const int (&widths)[kGridColumns]) = 0;
  virtual void SetRowHeight(int pixels) = 0;
  virtual void SetCell(int column, int row, const std::u16string& text) = 0;
  // Hands a cell text to the view's thread, which applies it when it next
  // processes events. A post for a row the grid does not have is dropped.
  virtual void PostCell(int column, int row, std::u16string text) = 0;

  virtual void SetTitle(const std::u16string& text) = 0;
  virtual void SetButtonCaption(const std::u16string& text) = 0;
  virtual void SetNote(const std::u16string& text) = 0;
  virtual void SetFont(const ViewFont& font) = 0;

  // Shows the dialog, calls OnShow, and runs the event loop until EndModal
  // or an accepted close; a close ends it with Cancel.
  virtual ModalResult RunModal() = 0;
  // Ends the modal run with this result once the current handler returns.
  virtual void EndModal(ModalResult result) = 0;
  // A close request as from the close box: asks OnCloseQuery, and ends the
  // modal run with Cancel when it agrees.
  virtual void Close() = 0;
  // Hides the dialog; the modal run goes on.
  virtual void Hide() = 0;

  // Timers repeat every interval until stopped; starting a running timer
  // starts its interval anew.
  virtual void StartTimer(TimerId timer, unsigned interval_ms) = 0;
  virtual void StopTimer(TimerId timer) = 0;

  // Runs what is pending now (posted cells, due timers, clicks) and returns.
  virtual void ProcessPendingEvents() = 0;

  // Whether the dialog stays up for a moment once the job is over, with its
  // last texts and, for a job that did not succeed, the close button. A
  // view that prints the outcome itself (the command-line host's) answers
  // false: the run then ends as soon as every row is final.
  virtual bool KeepsEndWait() const { return true; }
  // Called once per row when the job is over, before the run ends. Rows
  // are 1..rows-1 of the grid.
  virtual void SetRowOutcome(int /*row*/, const RowOutcome& /*outcome*/) {}

  // Why the job did not start (a negative start code), in English; called
  // once, before the call returns, for a job refused at its start.
  virtual void SetStartRefusal(const std::u16string& /*reason*/) {}
  // A warning of the call in English (results not recorded, a settings file
  // not read as meant, a job log that cannot be written); may come before
  // the modal run, during it, or after it. A view that tells the user itself
  // (the command-line host's) answers true; otherwise the library writes it
  // to the system's debug output.
  virtual bool TakeWarning(const std::u16string& /*text*/) { return false; }
};

// The view for a new dialog: the platform's default, or the one a test chose.
std::shared_ptr<View> CreateView();

// Chooses the views of later dialogs: hosts that link the library statically
// (the command-line host's terminal view) and tests use it. An empty factory
// restores the default. Any thread; a dialog already created keeps its view.
using ViewFactory = std::function<std::shared_ptr<View>()>;
void SetViewFactory(ViewFactory factory);

}  // namespace veltrax::platform
