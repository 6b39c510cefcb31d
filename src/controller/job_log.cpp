/*
 * Builds the text of one log entry and appends it to a size-limited file. JobLogPath settles where
 * the file lies, FormatJobLogEntry turns a filled entry and a time into lines, and AppendJobLog
 * writes such text, moving a full file aside first. Nothing is kept between calls, and only
 * AppendJobLog touches the file system.
 */
#include "controller/job_log.h"

#include <cstdio>

namespace veltrax {
namespace {

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string Stamp(const platform::LocalDateTime& t) {
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " +
         TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

bool IsAbsolute(const std::u16string& path) {
  if (path.empty()) return false;
  if (path[0] == u'/' || path[0] == u'\\') return true;
  return path.size() >= 2 && path[1] == u':';
}

}  // namespace

std::string WorkerStateText(int32_t state) {
  static const char* const kTexts[] = {
      "done",           "connecting",      "transferring",        "file open error",
      "connect error",  "transfer failed", "host lookup failed",  "not registered",
      "wrong password", "timeout",         "communication error", "stopped by the user",
  };
  // The state is the index into kTexts, so the texts must stay in the order of the state values: 4
  // gives "connect error". Values outside 0 to 11 are printed as numbers, 12 as "state 12".
  if (state >= 0 && state < static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0])) {
    return kTexts[state];
  }
  return "state " + std::to_string(state);
}

std::string FormatJobLogEntry(const JobLogEntry& entry, const platform::LocalDateTime& now) {
  std::string out = Stamp(now) + " " + entry.Call + " start " + std::to_string(entry.StartCode) +
                    " result " + std::to_string(entry.Result) + "\r\n";
  if (!entry.StartRefusal.empty()) out += "  the job did not start: " + entry.StartRefusal + "\r\n";
  for (const std::string& warning : entry.Warnings) out += "  warning: " + warning + "\r\n";
  for (const JobLogRow& row : entry.Rows) {
    out += "  scale " + std::to_string(row.ScaleNo) + " " +
           (row.Address.empty() ? std::string("(no address)") : row.Address) + ":" +
           std::to_string(row.Port) + " " + WorkerStateText(row.State) + " (" +
           std::to_string(row.State) + ") count " + std::to_string(row.Count) + " seconds " +
           std::to_string(row.Seconds);
    if (!row.Reason.empty()) out += ": " + row.Reason;
    out += "\r\n";
  }
  return out;
}

bool AppendJobLog(platform::Env& env, const std::u16string& path, const std::string& text) {
  const int64_t size = env.FileSizeOf(path);
  // A negative size skips the rotation. The new text counts too: 1048500 bytes plus 100 exceed
  // 1048576, so the file rotates before this write.
  if (size >= 0 && size + static_cast<int64_t>(text.size()) > kJobLogLimit) {
    // One older file is kept; the current one starts anew.
    const std::u16string older = path + u".1";
    // The current file is deleted only after its copy succeeded; otherwise the log grows past the
    // limit rather than losing entries.
    if (env.CopyFileOver(path, older)) (void)env.DeleteFileAt(path);
  }
  const std::unique_ptr<platform::File> file = env.OpenFile(path, platform::FileMode::Append);
  if (file == nullptr) return false;
  const bool written = file->Write(text.data(), text.size());
  // Close stands first so that it runs even after a failed write.
  return file->Close() && written;
}

std::u16string JobLogPath(const std::u16string& app_path, const std::u16string& file) {
  if (file.empty()) return {};
  return IsAbsolute(file) ? file : app_path + file;
}

}  // namespace veltrax
