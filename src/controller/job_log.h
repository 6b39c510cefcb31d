// The job log of library hosts: an optional file, named by ScaleAddress.ini
// [Log] File, that each transfer call appends to: when, the call and its
// arguments, the start code, the result, and per row the scale, address,
// port, final state, count, seconds and reason. It never holds the WAN
// password. Bounded: past kJobLogLimit bytes the file becomes FILE.1 (an
// older FILE.1 goes) and a new file starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/local_date_time.h"

namespace veltrax {

inline constexpr int64_t kJobLogLimit = 1024 * 1024;

struct JobLogRow {
  int32_t scale_no = 0;
  std::string address;  // as the row shows it (the relay's name in WAN mode)
  int32_t port = 0;
  int32_t state = 0;
  int32_t count = 0;     // records, delete frames or blocks last reported
  uint32_t seconds = 0;  // since the worker started, at its last report
  std::string reason;    // why the row ended so, when known
};

struct JobLogEntry {
  std::string call;  // "SendDataToScale(ScaleNoList=\"1,2\", DataType=1207, ...)"
  int32_t start_code = 0;
  int32_t result = 0;
  std::string start_refusal;          // why the job did not start, when it did not
  std::vector<std::string> warnings;  // the call's warnings, in order
  std::vector<JobLogRow> rows;
};

// The worker state in plain English ("connect error").
std::string WorkerStateText(int32_t state);

// The lines of one entry, each ended by CR LF, UTF-8.
std::string FormatJobLogEntry(const JobLogEntry& entry, const platform::LocalDateTime& now);

// Appends text to the log, rotating it first when it has grown past the
// limit. The folder must exist. A failure, with the first error of the
// file, when it could not be written; a log that cannot be written never
// changes a call's result.
platform::FileResult AppendJobLog(platform::Env& env, const std::u16string& path,
                                  const std::string& text);

// [Log] File as a path: relative ones are taken in the application folder
// (app_path ends with its separator). Empty when the key is absent or empty.
std::u16string JobLogPath(const std::u16string& app_path, const std::u16string& file);

}  // namespace veltrax
