#include "veltrax/file_commands.h"

#include "records/table_catalog.h"
#include "veltrax.h"
#include "veltrax/app_folder.h"
#include "veltrax/console.h"
#include "veltrax/file_check.h"
#include "veltrax/frame_show.h"
#include "veltrax/json_text.h"
#include "veltrax/output.h"
#include "veltrax/send_conversion.h"
#include "veltrax/standard_input.h"

namespace veltrax::tool {
namespace {

CommandEnd Refusal(const std::string& message, int exit_code) { return {exit_code, message}; }

const char kNoStandardInputCopy[] = "cannot keep standard input in the tmp/ folder";

std::string NameOf(const Command& command) {
  return command.file == "-" ? "standard input" : command.file;
}

// What a conversion gave: the frames, and their bytes when there were any.
struct Converted {
  int frames = 0;
  bool got = false;
  std::string bytes;
};

Converted ConvertToTmp(platform::Env& env, const Command& command, const std::string& file) {
  const records::ConverterInput input =
      SendConversion(env, command.app_dir, file, command.table, command.delete_flag,
                     TmpFramePath(env, command.app_dir, "convert"));
  Converted converted;
  converted.frames = records::FindConverter(command.table)(env, input).frames;
  DropStandardInputCopy(env, command, file);
  converted.got = converted.frames > 0 && env.ReadWholeFile(input.frame_path, converted.bytes);
  (void)env.DeleteFileAt(input.frame_path);
  return converted;
}

void PrintConverted(const Command& command, const Converted& converted) {
  if (command.json) {
    JsonWriter w;
    w.BeginObject().Key("file").String(command.output).Key("table").Number(command.table);
    w.Key("frames").Number(converted.frames);
    w.Key("bytes").Number(static_cast<long long>(converted.bytes.size()));
    WriteOut(w.EndObject().Text());
  } else if (!command.quiet) {
    WriteOut(command.output + ": " + std::to_string(converted.frames) + " frames of table " +
             std::to_string(command.table) + " (" + std::to_string(converted.bytes.size()) +
             " bytes)\n");
  }
}

}  // namespace

CommandEnd ShowCommand(platform::Env& env, const Command& command) {
  std::string bytes;
  if (!env.ReadWholeFile(env.AnsiToUtf16(command.file), bytes)) {
    return Refusal("cannot read the frame file \"" + command.file + "\"", kExitUsage);
  }
  const FrameFileView view = ShowFrameFile(env, bytes, command.file, command.json);
  WriteOut(view.text);
  // A file a send refuses before any scale exits as that send would.
  if (view.no_whole_block) return {ExitCodeFor(VELTRAX_NOTHING_CONVERTED), {}};
  return {view.all_valid ? 0 : 1, {}};
}

CommandEnd CheckCommand(platform::Env& env, Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(env, command, true, &problem)) return Refusal(problem, kExitUsage);
  FileCheckRequest request;
  request.file = DataFileOf(env, command);
  if (command.file == "-" && request.file.empty()) {
    return Refusal(kNoStandardInputCopy, kExitUsage);
  }
  request.name = NameOf(command);
  request.table = command.table;
  request.app_dir = command.app_dir;
  request.show = command.show_records;
  request.json = command.json;
  request.table_form = StdoutIsTerminal();
  const FileCheckResult checked = CheckHostFile(env, request);
  DropStandardInputCopy(env, command, request.file);
  if (checked.converted < 0) {
    return Refusal("cannot convert \"" + command.file + "\": the " +
                       std::string(checked.converted == -1 ? "data file" : "frame file in tmp/") +
                       " does not open",
                   checked.converted == -1 ? kExitNoDataFile : kExitUsage);
  }
  WriteOut(checked.text);
  return {checked.unchanged ? 0 : 1, {}};
}

CommandEnd ConvertCommand(platform::Env& env, Command& command) {
  std::string problem;
  if (!PrepareApplicationFolder(env, command, true, &problem)) return Refusal(problem, kExitUsage);
  // The clock table is made from the current time and reads no file.
  const records::TableInfo* table = records::FindTable(command.table);
  const bool from_clock = table != nullptr && table->source == records::SendSource::Clock;
  const std::string file = from_clock ? std::string() : DataFileOf(env, command);
  if (!from_clock && command.file == "-" && file.empty()) {
    return Refusal(kNoStandardInputCopy, kExitUsage);
  }
  const Converted converted = ConvertToTmp(env, command, file);
  const std::string name = NameOf(command);
  if (converted.frames == -1) {
    return Refusal("cannot convert \"" + name + "\": the data file does not open", kExitNoDataFile);
  }
  if (converted.frames < 0) return Refusal("cannot write a frame file in tmp/", kExitUsage);
  if (converted.frames == 0) {
    return Refusal("\"" + name + "\" gives no frame (no line is a record of table " +
                       std::to_string(command.table) + "); a send of it ends with -5, \"" +
                       command.output + "\" is left as it was",
                   ExitCodeFor(VELTRAX_NOTHING_CONVERTED));
  }
  if (!converted.got ||
      !env.ReplaceFileContents(env.AnsiToUtf16(command.output), converted.bytes)) {
    return Refusal("cannot write the frame file \"" + command.output + "\"", kExitUsage);
  }
  PrintConverted(command, converted);
  return {};
}

}  // namespace veltrax::tool
