#include "veltrax/file_check.h"

#include <vector>

#include "records/line_notes.h"
#include "records/table_catalog.h"
#include "veltrax/frame_show.h"
#include "veltrax/json_text.h"
#include "veltrax/send_conversion.h"
#include "veltrax/terminal_text.h"

namespace veltrax::tool {
namespace {

// These names appear only in the JSON report; the plain text one prints a note's detail instead. A
// kind without a case of its own comes out as "note".
const char* KindName(records::LineNoteKind kind) {
  using K = records::LineNoteKind;
  switch (kind) {
    case K::Refused:
      return "refused";
    case K::NotANumber:
      return "not a number";
    case K::OutOfRange:
      return "out of range";
    case K::Rounded:
      return "rounded";
    case K::NotADate:
      return "not a date";
    case K::DateMoved:
      return "date moved";
    case K::NotAFlag:
      return "not a flag";
    case K::TextCut:
      return "text cut";
    case K::InvalidBytes:
      return "invalid bytes";
    case K::CharactersLacked:
      return "characters lacked";
    case K::SetBySettings:
      return "set by settings";
  }
  return "note";
}

// What the file's first bytes say that a send does not: a byte-order mark
// it reads as text.
std::string MarkProblem(const std::string& head) {
  // compare clips to what head holds, so a file shorter than the mark simply does not match.
  auto starts = [&head](const char* mark, size_t n) { return head.compare(0, n, mark, n) == 0; };
  if (starts("\xEF\xBB\xBF", 3)) {
    return "the file starts with a UTF-8 byte-order mark; a send reads it as three bytes of "
           "field 1 (only a UTF-16LE mark, FF FE, makes a UTF-16 file)";
  }
  if (starts("\xFE\xFF", 2)) {
    return "the file starts with a UTF-16 big-endian byte-order mark (FE FF); a send reads it "
           "as 8-bit text (only FF FE, UTF-16LE, makes a UTF-16 file)";
  }
  // A single FF FE falls through to the empty result, because it is the one mark a send
  // understands.
  if (starts("\xFF\xFE\xFF\xFE", 4)) {
    return "the file starts with two UTF-16LE byte-order marks; a send reads the second as "
           "text of field 1";
  }
  return {};
}

std::string Where(const std::string& file, int line, int field) {
  std::string at = file + " line " + std::to_string(line);
  if (field > 0) at += ", field " + std::to_string(field);
  return at;
}

void WriteRecordTable(const std::vector<std::string>& fields, int record, int line,
                      std::string* out) {
  *out += "record " + std::to_string(record) + " (line " + std::to_string(line) + ")\n";
  const std::u16string head = u"field";
  int width = DisplayWidth(head);
  // The width must reach the longest field number, since the padding below subtracts unsigned
  // sizes and would wrap if a number were wider.
  for (size_t f = 1; f <= fields.size(); ++f) {
    width = std::max(width, static_cast<int>(std::to_string(f).size()));
  }
  for (size_t f = 0; f < fields.size(); ++f) {
    std::string number = std::to_string(f + 1);
    number.insert(0, static_cast<size_t>(width) - number.size(), ' ');
    *out += "  " + number + " | " + fields[f] + "\n";
  }
}

// What a check found: the converter's notes, the mark, and the records.
struct Findings {
  records::LineNotes notes;
  std::string mark;  // a byte-order mark a send reads as text; empty: none
  int refused = 0, changed = 0, frames = 0;
  std::vector<std::vector<std::string>> shown;  // --show: every record's fields
};

// Converts the file as a send of the table would, into a frame file in tmp/
// that goes again at once.
int Convert(platform::Env& env, const FileCheckRequest& request, Findings& found) {
  // The converter's input as a send job fills it from the same settings.
  records::ConverterInput input = SendConversion(env, request.app_dir, request.file, request.table,
                                                 0, TmpFramePath(env, request.app_dir, "check"));
  input.notes = &found.notes;
  const int converted = records::FindConverter(request.table)(env, input).frames;
  std::string frames;
  (void)env.ReadWholeFile(input.frame_path, frames);
  (void)env.DeleteFileAt(input.frame_path);
  std::string head;
  (void)env.ReadWholeFile(input.host_data_path, head);
  found.mark = MarkProblem(head.substr(0, 4));
  for (const records::LineReport& r : found.notes.Reports())
    (r.refused ? found.refused : found.changed)++;
  found.frames = converted > 0 ? converted : 0;
  if (request.show) found.shown = FieldsOfFrameFile(env, frames);
  return converted;
}

void WriteJsonProblems(const Findings& found, JsonWriter& w) {
  w.Key("problems").BeginArray();
  if (!found.mark.empty()) {
    w.BeginObject().Key("line").Number(1).Key("field").Number(1);
    w.Key("kind").String("byte-order mark").Key("detail").String(found.mark).EndObject();
  }
  for (const records::LineReport& r : found.notes.Reports()) {
    for (const records::LineNote& n : r.notes) {
      w.BeginObject().Key("line").Number(r.line_no).Key("field").Number(n.field);
      w.Key("kind").String(KindName(n.kind)).Key("detail").String(n.detail).EndObject();
    }
  }
  w.EndArray();
}

void WriteJsonShown(const Findings& found, JsonWriter& w) {
  const std::vector<int>& lines = found.notes.AcceptedLines();
  w.Key("shown").BeginArray();
  for (size_t k = 0; k < found.shown.size(); ++k) {
    w.BeginObject().Key("line");
    if (k < lines.size()) {
      w.Number(lines[k]);
    } else {
      w.Null();
    }
    w.Key("fields").BeginArray();
    for (const std::string& field : found.shown[k]) w.String(field);
    w.EndArray().EndObject();
  }
  w.EndArray();
}

std::string JsonReport(const FileCheckRequest& request, const std::string& name,
                       const Findings& found, bool unchanged) {
  JsonWriter w;
  w.BeginObject().Key("file").String(name).Key("table").Number(request.table);
  w.Key("lines").Number(found.notes.Lines()).Key("records").Number(found.notes.Records());
  w.Key("frames").Number(found.frames).Key("refused").Number(found.refused);
  w.Key("changed").Number(found.changed).Key("unchanged").Bool(unchanged);
  WriteJsonProblems(found, w);
  if (request.show) WriteJsonShown(found, w);
  w.EndObject();
  return w.Text();
}

void WriteShown(const FileCheckRequest& request, const Findings& found, std::string& out) {
  const std::vector<int>& lines = found.notes.AcceptedLines();
  for (size_t k = 0; k < found.shown.size(); ++k) {
    const int line = k < lines.size() ? lines[k] : 0;
    if (request.table_form) {
      WriteRecordTable(found.shown[k], static_cast<int>(k + 1), line, &out);
    } else {
      std::string joined;
      for (const std::string& field : found.shown[k]) joined += (joined.empty() ? "" : ",") + field;
      out += "record " + std::to_string(k + 1) + " (line " + std::to_string(line) + "): " + joined +
             "\n";
    }
  }
}

std::string TextReport(const FileCheckRequest& request, const std::string& name,
                       const Findings& found) {
  std::string out;
  if (!found.mark.empty()) out += Where(name, 1, 1) + ": " + found.mark + "\n";
  for (const records::LineReport& r : found.notes.Reports()) {
    for (const records::LineNote& n : r.notes) {
      const bool whole = n.kind == records::LineNoteKind::Refused;
      out += Where(name, r.line_no, whole ? 0 : n.field) + ": " + (whole ? "refused: " : "") +
             n.detail + "\n";
    }
  }
  if (request.show) WriteShown(request, found, out);
  out += name + ": " + std::to_string(found.notes.Lines()) + " lines, " +
         std::to_string(found.notes.Records()) + " records, " + std::to_string(found.frames) +
         " frames; " + std::to_string(found.refused) + " refused, " +
         std::to_string(found.changed) + " changed\n";
  return out;
}

}  // namespace

FileCheckResult CheckHostFile(platform::Env& env, const FileCheckRequest& request) {
  FileCheckResult result;
  const std::string& name = request.name.empty() ? request.file : request.name;
  Findings found;
  result.converted = Convert(env, request, found);
  result.unchanged =
      result.converted >= 0 && found.refused == 0 && found.changed == 0 && found.mark.empty();
  result.text = request.json ? JsonReport(request, name, found, result.unchanged)
                             : TextReport(request, name, found);
  return result;
}

}  // namespace veltrax::tool
