#include "veltrax/app_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/path_separator.h"

namespace veltrax::tool {
namespace {

const char* SourceText(AppDirSource source) {
  switch (source) {
    case AppDirSource::Option:
      return "given with --app-dir";
    case AppDirSource::Environment:
      return "given by VELTRAX_APP_DIR";
    case AppDirSource::CurrentFolder:
      break;
  }
  return "the current folder";
}

}  // namespace

// An empty name stays empty, since a lone separator would name the root. A '/' at the end counts
// as well as the platform's own separator, so "run/" comes back as it is.
std::string WithSeparator(const std::string& folder) {
  const char separator = static_cast<char>(platform::kPathSeparator);
  if (!folder.empty() && folder.back() != separator && folder.back() != '/') {
    return folder + separator;
  }
  return folder;
}

bool PrepareApplicationFolder(platform::Env& env, Command& command, bool needs_tmp,
                              std::string* error) {
  if (command.app_dir.empty()) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) {
      *error = "cannot learn the current folder: " + ec.message();
      return false;
    }
    command.app_dir = here.string();
    command.app_dir_source = AppDirSource::CurrentFolder;
  }
  const std::string& folder = command.app_dir;
  const std::string named =
      "the application folder \"" + folder + "\" (" + SourceText(command.app_dir_source) + ")";
  if (!env.FolderExists(env.AnsiToUtf16(folder))) {
    *error = named + " does not exist";
    return false;
  }
  if (needs_tmp) {
    const std::string tmp = WithSeparator(folder) + "tmp";
    const std::u16string tmp16 = env.AnsiToUtf16(tmp);
    if (!env.CreateFolder(tmp16) || !env.FolderExists(tmp16)) {
      *error = "cannot make the folder \"" + tmp + "\" for the frame files in " + named;
      return false;
    }
  }
  return true;
}

std::string TmpFileName(platform::Env& env, const std::string& app_dir, const std::string& purpose,
                        const std::string& extension) {
  return WithSeparator(app_dir) + "tmp" + static_cast<char>(platform::kPathSeparator) + purpose +
         "-" + std::to_string(env.TickCount()) + extension;
}

}  // namespace veltrax::tool
