/*
 * Runs a table's converter on a host data file, cuts the frame file it leaves back into records,
 * and pairs every record with the text line it came from. ReadFileRecords makes that pass:
 * convert, take in the frames, read the text again, then match the two lists by position, so both
 * must leave out the same lines. WriteHostLines and FramesFor work later from its result alone.
 */
#include "veltrax/sync_records.h"

#include <algorithm>
#include <set>

#include "platform/files.h"
#include "platform/system_env.h"
#include "protocol/byte_order.h"
#include "protocol/frame_codes.h"
#include "protocol/transfer_frame.h"
#include "records/line_notes.h"
#include "records/table_catalog.h"
#include "veltrax/send_conversion.h"
#include "veltrax/sync_digest.h"

namespace veltrax::tool {
namespace {

namespace fl = frame_layout;

constexpr int kKeyedTable = 1216;
constexpr size_t kKeyParts = 3;

// The sent records of a frame file, in order.
std::vector<std::string> RecordsOfFrames(const std::string& frames, int* per_frame) {
  std::vector<std::string> out;
  for (size_t at = 0; at + kFrameBlockSize <= frames.size(); at += kFrameBlockSize) {
    const auto* f = reinterpret_cast<const uint8_t*>(frames.data()) + at;
    const uint16_t count = GetU16Le(f + fl::kRecordCount);
    const uint16_t size = GetU16Le(f + fl::kRecordSize);
    // Both numbers come from the file, so their product is checked before any record is read;
    // size_t keeps 65535 * 65535 from overflowing an int. A block that claims too much ends the
    // walk, and the records before it are kept.
    if (fl::kPayload + size_t(count) * size > kFrameBlockSize) break;
    *per_frame = std::max<int>(*per_frame, count);
    for (uint16_t r = 0; r < count; ++r) {
      out.emplace_back(reinterpret_cast<const char*>(f + fl::kPayload + size_t(r) * size), size);
    }
  }
  return out;
}

// A line of two empty fields is not blank here: it counts as one that gave a record unless the
// converter refused it.
bool BlankLine(const records::HostLine& line) {
  return line.FieldCount() == 1 && line.Field(1).Trimmed().Empty();
}

}  // namespace

// IsSyncTable searches this list, so a new table is added here alone unless it is keyed.
std::vector<int> SyncTables() { return {1207, 1208, 1209, 1214, kKeyedTable}; }

bool IsSyncTable(int table) {
  const std::vector<int> tables = SyncTables();
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

bool IsKeyedTable(int table) { return table == kKeyedTable; }

// Words are little-endian: the bytes E9 03 00 00 give "1001". A keyed table takes its first twelve
// bytes, so 0, 1 and 2 give "0.1.2". A good key has at least one digit, which leaves "" free to
// mean too short.
std::string RecordKey(int table, const std::string& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  if (!IsKeyedTable(table)) {
    return record.size() < 4 ? std::string() : std::to_string(GetU32Le(bytes));
  }
  if (record.size() < 4 * kKeyParts) return {};
  std::string key;
  for (size_t part = 0; part < kKeyParts; ++part) {
    if (part > 0) key += '.';
    key += std::to_string(GetU32Le(bytes + 4 * part));
  }
  return key;
}

// Callers look at problem first: after a late failure, lines and records may already be partly
// filled.
FileRecords ReadFileRecords(const std::string& app_dir, const std::string& file, int table) {
  FileRecords result;
  records::ConverterInput input =
      SendConversion(app_dir, file, table, 0, TmpFramePath(app_dir, "sync"));
  records::LineNotes notes;
  input.notes = &notes;
  result.converted = records::FindConverter(table)(platform::SystemEnv(), input);
  std::string frames;
  (void)platform::ReadWholeFile(input.frame_path, frames);
  (void)platform::DeleteFileAt(input.frame_path);
  // Tested only after the frame file was read and its deletion tried, so a failed conversion is
  // cleaned up too.
  if (result.converted < 0) {
    result.problem = result.converted == -1 ? "the data file does not open"
                                            : "the frame file in tmp/ could not be written";
    return result;
  }
  result.frames = result.converted;
  // per_frame ends as the largest count found in a frame, because the last frame may be only
  // partly filled.
  const std::vector<std::string> sent = RecordsOfFrames(frames, &result.per_frame);

  // The lines that gave records: neither blank nor refused, in order, as
  // the converter read them.
  std::set<int> refused;
  for (const records::LineReport& r : notes.Reports()) {
    if (r.refused) refused.insert(r.line_no);
  }
  records::HostDataFile reader(platform::SystemEnv());
  if (!reader.Open(platform::SystemEnv().AnsiToUtf16(file))) {
    result.problem = "the data file does not open";
    return result;
  }
  result.mode = reader.Mode();
  records::HostLine line;
  for (int number = 1; reader.ReadLine(line); ++number) {
    if (!BlankLine(line) && refused.count(number) == 0) result.lines.push_back(line);
  }
  // Pairing by position holds only for equal counts; otherwise a digest could be tied to the wrong
  // line.
  if (result.lines.size() != sent.size()) {
    result.problem = "its " + std::to_string(sent.size()) + " records do not match its " +
                     std::to_string(result.lines.size()) + " accepted lines";
    return result;
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::string key = RecordKey(table, sent[i]);
    if (key.empty()) {
      result.problem = "a record of line " + std::to_string(i + 1) + " holds no key";
      return result;
    }
    FileRecord record;
    // The key was not empty, so the record has the four bytes read here.
    record.number =
        IsKeyedTable(table) ? 0 : GetU32Le(reinterpret_cast<const uint8_t*>(sent[i].data()));
    record.digest = RecordDigest(sent[i]);
    record.line = i;
    // A repeated key replaces the entry. The earlier line stays in lines, but no entry points to
    // it, so WriteHostLines cannot pick it.
    result.records[key] = record;
  }
  return result;
}

// Every key must be in from.records, as at() throws for a missing one.
bool WriteHostLines(const std::string& path, const FileRecords& from,
                    const std::vector<std::string>& keys) {
  // Lines keep the order they have in the file.
  std::vector<size_t> order;
  for (const std::string& key : keys) order.push_back(from.records.at(key).line);
  std::sort(order.begin(), order.end());
  std::string bytes;
  if (from.mode == records::TextMode::Utf16) {
    std::u16string units;
    for (size_t i : order) {
      units += from.lines[i].units;
      if (units.empty() || units.back() != u'\n') units += u"\r\n";
    }
    // The byte order mark comes first, then each unit with its low byte first: 0x0041 is written
    // as 41 00.
    bytes = "\xFF\xFE";
    for (char16_t u : units) {
      bytes.push_back(char(u & 0xFF));
      bytes.push_back(char(u >> 8));
    }
  } else {
    for (size_t i : order) {
      bytes += from.lines[i].bytes;
      if (bytes.empty() || bytes.back() != '\n') bytes += "\r\n";
    }
  }
  return platform::ReplaceFileContents(platform::SystemEnv().AnsiToUtf16(path), bytes);
}

// Rounds up: 45 records at 20 a frame give (45 + 19) / 20 = 3, and 0 records give 0. The floor of
// 1 avoids a division by zero.
int FramesFor(const FileRecords& records, size_t count) {
  const size_t per = size_t(std::max(records.per_frame, 1));
  return int((count + per - 1) / per);
}

}  // namespace veltrax::tool
