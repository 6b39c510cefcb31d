// Notes on how a send turns the lines of a host data file into records, for
// a host that checks a file before it sends it. Handed to a converter (its
// input's notes), they reach every line it reads and every field of it, so
// the converter skeleton and the codecs tell them each line, each line a
// parser refuses and why, and each field they could not store as it was
// written. A send hands none, and nothing is noted.
#pragma once

#include <string>
#include <vector>

#include "records/host_data_file.h"

namespace veltrax::records {

enum class LineNoteKind {
  Refused,           // the line gives no record
  NotANumber,        // stored as 0
  OutOfRange,        // a number the field cannot hold
  Rounded,           // more decimal places than the field keeps
  NotADate,          // the current time was stored instead
  DateMoved,         // a moment before today became today 00:00:00
  NotAFlag,          // neither 0 nor 1; stored as 0
  TextCut,           // longer than its field
  InvalidBytes,      // byte sequences the code page does not define
  CharactersLacked,  // characters the code page lacks
  SetBySettings      // a setting decides the value, not the field
};

struct LineNote {
  int field = 0;  // the field's place in the line, from 1; 0: the whole line
  LineNoteKind kind = LineNoteKind::Refused;
  std::string detail;  // a short English sentence with the facts
};

struct LineReport {
  int line_no = 0;  // from 1
  bool refused = false;
  std::vector<LineNote> notes;
};

class LineNotes {
 public:
  // The converter skeleton: a line was read; the parser refused it or not.
  // A refused blank line (a last line end, an empty line) is counted but
  // not reported.
  void BeginLine(const HostLine& line);
  void EndLine(bool accepted);
  // Codecs and parsers, while a line is being parsed.
  void Add(int field, LineNoteKind kind, std::string detail);

  int Lines() const { return line_no_; }
  int BlankLines() const { return blank_; }
  int Records() const { return records_; }
  // The numbers of the lines that gave a record, in order: the k-th record
  // of the frames came from the k-th of them (blank lines give none).
  const std::vector<int>& AcceptedLines() const { return accepted_lines_; }
  // The lines that were refused or changed, in order.
  const std::vector<LineReport>& Reports() const { return reports_; }

 private:
  int line_no_ = 0;
  int records_ = 0;
  int blank_ = 0;
  bool current_blank_ = false;
  LineReport current_;
  std::vector<LineReport> reports_;
  std::vector<int> accepted_lines_;
};

// Shorthands for a parser and its codecs: they note on the notes of the
// field's or the line's, and do nothing in a send (no notes).
void NoteField(const HostField& field, LineNoteKind kind, const std::string& detail);
void NoteRefused(const HostLine& line, const std::string& why);

}  // namespace veltrax::records
