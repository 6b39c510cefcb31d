/*
 * Reads standard input to its end into memory, then writes it to a file in the application
 * folder's tmp/ and returns that file's path.
 */
#include "veltrax/standard_input.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/system_env.h"
#include "veltrax/app_folder.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace veltrax::tool {

std::string StandardInputToTmp(const std::string& app_dir) {
#if defined(_WIN32)
  // A UTF-16 file must arrive unchanged: no CR LF or Ctrl-Z handling.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string bytes;
  char buffer[65536];
  // fread gives 0 at the end of input and on an error alike; ferror below tells them apart before
  // anything is written.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    bytes.append(buffer, got);
  }
  const std::string path = WithSeparator(app_dir) + "tmp" +
                           static_cast<char>(platform::kPathSeparator) + "stdin-" +
                           std::to_string(platform::SystemEnv().TickCount()) + ".txt";
  if (std::ferror(stdin) ||
      !platform::ReplaceFileContents(platform::SystemEnv().AnsiToUtf16(path), bytes)) {
    return {};
  }
  return path;
}

}  // namespace veltrax::tool
