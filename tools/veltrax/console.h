// The tool's terminal: whether standard output is one, its width, and the
// two keys of the progress view. Ctrl-C and Enter are watched on a thread of
// their own, which hands them to the view that is on screen; with no view on
// screen Ctrl-C ends the program as it would any program.
//
// The POSIX implementation (posix/console_posix.cpp) uses SIGINT and SIGTERM
// handlers that only write to a self-pipe; the win32 build has a plain fallback that
// reports no terminal and watches no keys.
#pragma once

namespace veltrax::tool {

// Receives the keys; calls come from the watcher thread, so an implementation
// must only post them into its own event loop.
class KeyTarget {
 public:
  virtual void OnInterrupt() = 0;  // Ctrl-C
  virtual void OnEnter() = 0;      // Enter (or a line end on a piped input)

 protected:
  ~KeyTarget() = default;
};

// Whether this build draws the dialog on the terminal (POSIX); the win32
// build shows the library's own dialog instead.
bool TerminalViewAvailable();

bool StdoutIsTerminal();
bool StderrIsTerminal();
// Columns and lines of the terminal on standard output; 80 and 24 when it
// cannot tell.
int TerminalColumns();
int TerminalLines();

// Starts and stops the key watcher; call once each, from the main thread.
// While it runs, SIGTERM (and Ctrl-C with no view on screen) end the
// program as they would any program, but first run the cleanup, if one is
// given, on the watcher thread: what the job leaves in tmp/ goes with it.
void StartConsole(void (*cleanup)() = nullptr);
void StopConsole();

// The view on screen, or nullptr. While a target is set and standard input
// is a terminal, typed keys are not echoed and need no line end. Returns
// after any key call in progress has been made, so a target may be
// destroyed once it has been replaced. Any thread.
void SetKeyTarget(KeyTarget* target);

}  // namespace veltrax::tool
