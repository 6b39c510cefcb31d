// The plain fallback of the win32 build: the program there shows the
// library's own dialog, so no terminal view and no key watcher are needed.
#include "veltrax/console.h"

namespace veltrax::tool {

bool TerminalViewAvailable() { return false; }

bool StdoutIsTerminal() { return false; }
bool StderrIsTerminal() { return false; }
int TerminalColumns() { return 80; }
int TerminalLines() { return 24; }
void StartConsole(void (*)()) {}
void StopConsole() {}
void SetKeyTarget(KeyTarget* /*target*/) {}

}  // namespace veltrax::tool
