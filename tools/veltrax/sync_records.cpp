#include "veltrax/sync_records.h"

#include <algorithm>
#include <set>

#include "records/converter.h"
#include "records/frame_records.h"
#include "records/line_notes.h"
#include "records/table_catalog.h"
#include "veltrax/send_conversion.h"
#include "veltrax/sync_digest.h"

namespace veltrax::tool {
namespace {

constexpr size_t kKeyPartSize = 4;
constexpr size_t kKeyParts = 3;

uint32_t U32At(const std::string& record, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(record.data()) + at;
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A line of two empty fields is not blank here: it counts as one that gave a record unless the
// converter refused it.
bool BlankLine(const records::HostLine& line) {
  return line.FieldCount() == 1 && line.Field(1).Trimmed().Empty();
}

// The records the converter sends of the file, and the numbers of the lines
// it refused; sets result's counts, or its problem.
std::vector<std::string> SentRecords(platform::Env& env, const std::string& app_dir,
                                     const std::string& file, int table, std::set<int>* refused,
                                     FileRecords* result) {
  records::ConverterInput input =
      SendConversion(env, app_dir, file, table, 0, TmpFramePath(env, app_dir, "sync"));
  records::LineNotes notes;
  input.notes = &notes;
  result->converted = records::FindConverter(table)(env, input).frames;
  std::string frames;
  (void)env.ReadWholeFile(input.frame_path, frames);
  (void)env.DeleteFileAt(input.frame_path);
  if (result->converted < 0) {
    result->problem = result->converted == -1 ? "the data file does not open"
                                              : "the frame file in tmp/ could not be written";
    return {};
  }
  result->frames = result->converted;
  records::FrameFileRecords sent = records::ReadFrameFileRecords(frames);
  result->per_frame = std::max<int>(1, sent.most_per_frame);
  for (const records::LineReport& r : notes.Reports()) {
    if (r.refused) refused->insert(r.line_no);
  }
  return std::move(sent.records);
}

// The lines that gave records: neither blank nor refused, in order, as the
// converter read them.
bool ReadAcceptedLines(platform::Env& env, const std::string& file, const std::set<int>& refused,
                       FileRecords* result) {
  records::HostDataFile reader(env);
  if (!reader.Open(env.AnsiToUtf16(file))) return false;
  result->mode = reader.Mode();
  records::HostLine line;
  for (int number = 1; reader.ReadLine(line); ++number) {
    if (!BlankLine(line) && refused.count(number) == 0) result->lines.push_back(line);
  }
  return true;
}

void KeyRecords(int table, const std::vector<std::string>& sent, FileRecords* result) {
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::string key = RecordKey(table, sent[i]);
    if (key.empty()) {
      result->problem = "a record of line " + std::to_string(i + 1) + " holds no key";
      return;
    }
    FileRecord record;
    record.number = SyncKeyOf(table) == records::SyncKey::Number ? U32At(sent[i], 0) : 0;
    record.digest = RecordDigest(sent[i]);
    record.line = i;
    result->records[key] = record;
  }
}

std::string HostFileBytes(const FileRecords& from, const std::vector<size_t>& order) {
  std::string bytes;
  if (from.mode == records::TextMode::Utf16) {
    std::u16string units;
    for (size_t i : order) {
      units += from.lines[i].units;
      if (units.empty() || units.back() != u'\n') units += u"\r\n";
    }
    bytes = "\xFF\xFE";
    for (char16_t u : units) {
      bytes.push_back(char(u & 0xFF));
      bytes.push_back(char(u >> 8));
    }
    return bytes;
  }
  for (size_t i : order) {
    bytes += from.lines[i].bytes;
    if (bytes.empty() || bytes.back() != '\n') bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

std::string RecordKey(int table, const std::string& record) {
  switch (SyncKeyOf(table)) {
    case records::SyncKey::Number:
      return record.size() < kKeyPartSize ? std::string() : std::to_string(U32At(record, 0));
    case records::SyncKey::KeyTriple: {
      if (record.size() < kKeyPartSize * kKeyParts) return {};
      std::string key;
      for (size_t part = 0; part < kKeyParts; ++part) {
        if (part > 0) key += '.';
        key += std::to_string(U32At(record, kKeyPartSize * part));
      }
      return key;
    }
    case records::SyncKey::None:
      break;
  }
  return {};
}

FileRecords ReadFileRecords(platform::Env& env, const std::string& app_dir, const std::string& file,
                            int table) {
  FileRecords result;
  std::set<int> refused;
  const std::vector<std::string> sent = SentRecords(env, app_dir, file, table, &refused, &result);
  if (!result.problem.empty()) return result;
  if (!ReadAcceptedLines(env, file, refused, &result)) {
    result.problem = "the data file does not open";
    return result;
  }
  if (result.lines.size() != sent.size()) {
    result.problem = "its " + std::to_string(sent.size()) + " records do not match its " +
                     std::to_string(result.lines.size()) + " accepted lines";
    return result;
  }
  KeyRecords(table, sent, &result);
  return result;
}

bool WriteHostLines(platform::Env& env, const std::string& path, const FileRecords& from,
                    const std::vector<std::string>& keys) {
  // Lines keep the order they have in the file.
  std::vector<size_t> order;
  for (const std::string& key : keys) order.push_back(from.records.at(key).line);
  std::sort(order.begin(), order.end());
  return env.ReplaceFileContents(env.AnsiToUtf16(path), HostFileBytes(from, order)).Ok();
}

// Rounds up: 45 records at 20 a frame give (45 + 19) / 20 = 3, and 0 records give 0. The floor of
// 1 avoids a division by zero.
int FramesFor(const FileRecords& records, size_t count) {
  const size_t per = size_t(std::max(records.per_frame, 1));
  return int((count + per - 1) / per);
}

}  // namespace veltrax::tool
