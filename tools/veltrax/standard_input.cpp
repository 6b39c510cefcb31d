#include "veltrax/standard_input.h"

#include <cstdio>

#include "veltrax/app_folder.h"

namespace veltrax::tool {

std::string StandardInputToTmp(platform::Env& env, const std::string& app_dir) {
  // A UTF-16 file must arrive unchanged.
  ReadStandardInputAsBytes();
  std::string bytes;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    bytes.append(buffer, got);
  }
  const std::string path = TmpFileName(env, app_dir, "stdin", ".txt");
  if (std::ferror(stdin) || !env.ReplaceFileContents(env.AnsiToUtf16(path), bytes)) return {};
  return path;
}

std::string DataFileOf(platform::Env& env, const Command& command) {
  if (command.file != "-") return command.file;
  return StandardInputToTmp(env, command.app_dir);
}

void DropStandardInputCopy(platform::Env& env, const Command& given, const std::string& file) {
  if (given.file == "-") (void)env.DeleteFileAt(env.AnsiToUtf16(file));
}

}  // namespace veltrax::tool
