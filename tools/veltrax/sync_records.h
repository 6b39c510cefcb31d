// The records a send of a host data file gives, each with its key and the
// digest of the bytes the converter sends, and the line it came from, so a
// sync can send a file of just the lines whose records changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/env.h"
#include "records/host_data_file.h"
#include "veltrax/sync_tables.h"

namespace veltrax::tool {

struct FileRecord {
  uint32_t number = 0;  // numbered tables: the record number
  std::string digest;   // of the record bytes as sent
  size_t line = 0;      // index into FileRecords::lines
};

struct FileRecords {
  // The converter's result: frames written, 0 for none, -1 when the file
  // does not open, -2 when the frame file in tmp/ could not be written.
  int converted = 0;
  std::string problem;  // not empty: the records cannot be used (and why)
  int per_frame = 1;    // records a frame holds
  int frames = 0;
  records::TextMode mode = records::TextMode::Ansi;
  std::vector<records::HostLine> lines;  // the lines that gave records, in file order
  // By key ("1001"; 1216: "0.1.2"); of lines with one key the last one wins,
  // as it does on the scale.
  std::map<std::string, FileRecord> records;
};

// Converts file as a send of table would (the application folder's
// settings) on env; app_dir: an existing folder with its tmp/.
FileRecords ReadFileRecords(platform::Env& env, const std::string& app_dir, const std::string& file,
                            int table);

// The key of a sent record of table ("" when the record is too short).
std::string RecordKey(int table, const std::string& record);

// Writes a host data file of the lines of these records, in the file's
// encoding, each with its line end. False when it cannot be written.
bool WriteHostLines(platform::Env& env, const std::string& path, const FileRecords& from,
                    const std::vector<std::string>& keys);

// Frames a send of count records takes.
int FramesFor(const FileRecords& records, size_t count);

}  // namespace veltrax::tool
