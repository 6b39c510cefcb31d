#include "controller/job_log.h"

#include <memory>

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
  std::string out = Stamp(now) + " " + entry.call + " start " + std::to_string(entry.start_code) +
                    " result " + std::to_string(entry.result) + "\r\n";
  if (!entry.start_refusal.empty())
    out += "  the job did not start: " + entry.start_refusal + "\r\n";
  for (const std::string& warning : entry.warnings) out += "  warning: " + warning + "\r\n";
  for (const JobLogRow& row : entry.rows) {
    out += "  scale " + std::to_string(row.scale_no) + " " +
           (row.address.empty() ? std::string("(no address)") : row.address) + ":" +
           std::to_string(row.port) + " " + WorkerStateText(row.state) + " (" +
           std::to_string(row.state) + ") count " + std::to_string(row.count) + " seconds " +
           std::to_string(row.seconds);
    if (!row.reason.empty()) out += ": " + row.reason;
    out += "\r\n";
  }
  return out;
}

platform::FileResult AppendJobLog(platform::Env& env, const std::u16string& path,
                                  const std::string& text) {
  const int64_t size = env.FileSizeOf(path);
  if (size >= 0 && size + static_cast<int64_t>(text.size()) > kJobLogLimit) {
    // One older file is kept; the current one starts anew.
    const std::u16string older = path + u".1";
    if (env.CopyFileOver(path, older)) (void)env.DeleteFileAt(path);
  }
  const platform::OpenedFile opened = env.OpenFile(path, platform::FileMode::Append);
  if (opened.file == nullptr) return platform::FileResult::Failed(opened.error);
  const platform::FileResult written = opened.file->Write(text.data(), text.size());
  const platform::FileResult closed = opened.file->Close();
  return written ? closed : written;
}

std::u16string JobLogPath(const std::u16string& app_path, const std::u16string& file) {
  if (file.empty()) return {};
  return IsAbsolute(file) ? file : app_path + file;
}

}  // namespace veltrax
