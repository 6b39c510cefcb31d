// veltrax: the command-line host. Parses the command, installs the terminal
// view, runs the one job through the exported functions and exits with a
// code for its result.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/view.h"
#include "veltrax/commands.h"
#include "veltrax/console.h"
#include "veltrax/options.h"
#include "veltrax/terminal_view.h"

namespace {

void WriteOut(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Workers of a stopped job may still be running; leaving without static
// destructors keeps them from meeting torn-down library state.
[[noreturn]] void Leave(int code) {
  veltrax::tool::StopConsole();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrax::tool;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseCommandLine(args);
  if (!parsed.ok) {
    std::fprintf(stderr, "veltrax: %s\nRun \"veltrax --help\" for the commands and options.\n",
                 parsed.error.c_str());
    return kExitUsage;
  }
  const Command& command = parsed.command;
  if (command.kind == CommandKind::Help) {
    WriteOut(HelpText(command.help_topic));
    return 0;
  }

  std::shared_ptr<TerminalView> view;
  if (TerminalViewAvailable()) {
    StartConsole();
    TerminalViewOptions options;
    options.live = StdoutIsTerminal();
    options.columns = TerminalColumns();
    options.lines = TerminalLines();
    options.write = WriteOut;
    veltrax::platform::SetViewFactory([&view, options] {
      view = std::make_shared<TerminalView>(options);
      return view;
    });
  }

  const int result = RunCommand(command);

  if (view != nullptr && view->WasHidden()) {
    for (const std::string& line : view->RowLines()) WriteOut(line + "\n");
  }
  if (command.kind == CommandKind::Dialog) {
    WriteOut("veltrax: the dialog closed\n");
  } else {
    WriteOut(std::string("veltrax: ") + CommandName(command) + " ended with " +
             std::to_string(result) + ": " + ResultMeaning(result) + "\n");
  }
  Leave(ExitCodeFor(result));
}
