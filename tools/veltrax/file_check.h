// `veltrax check`: a host data file read exactly as a send reads it (the
// table's own converter, with the application folder's settings and the
// code page), with every line that is refused or changed reported by line
// number and reason, a summary, and the records as they would be sent.
#pragma once

#include <string>

#include "platform/env.h"

namespace veltrax::tool {

struct FileCheckRequest {
  std::string file;
  std::string name;  // how the report names the file; empty: file
  int table = 0;
  std::string app_dir;  // an existing folder, with its tmp/
  bool show = false;    // the records too
  bool json = false;
  bool table_form = false;  // --show on a terminal: a table per record
};

struct FileCheckResult {
  std::string text;        // for standard output
  bool unchanged = false;  // every line became its record unchanged
  int converted = 0;       // the converter's result (frames, or < 0)
};

// The files, the settings and the code page are env's.
FileCheckResult CheckHostFile(platform::Env& env, const FileCheckRequest& request);

}  // namespace veltrax::tool
