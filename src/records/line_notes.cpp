/*
 * Gathers what parsing made of each line. BeginLine starts a fresh report, notes added during
 * parsing go into it, and EndLine counts the line and keeps the report only if the line was
 * refused or noted, refused blank lines excepted.
 */
#include "records/line_notes.h"

#include <utility>

namespace veltrax::records {
void LineNotes::BeginLine(const HostLine& line) {
  ++line_no_;
  // A bare line feed trims to nothing and is blank; a lone comma makes two fields and is not.
  current_blank_ = line.FieldCount() == 1 && line.Field(1).Trimmed().Empty();
  current_ = LineReport();
  current_.line_no = line_no_;
}

void LineNotes::EndLine(bool accepted) {
  if (accepted) {
    ++records_;
    accepted_lines_.push_back(line_no_);
  }
  if (!accepted && current_blank_) {
    ++blank_;
    current_ = LineReport();
    return;
  }
  current_.refused = !accepted;
  if (!accepted && current_.notes.empty()) {
    // A parser that refuses a line says why; this is the fallback.
    current_.notes.push_back({0, LineNoteKind::Refused, "the table's parser refused the line"});
  }
  if (current_.refused || !current_.notes.empty()) reports_.push_back(std::move(current_));
  // The report may have been moved from, so it is reset before reuse.
  current_ = LineReport();
}

void LineNotes::Add(int field, LineNoteKind kind, std::string detail) {
  current_.notes.push_back({field, kind, std::move(detail)});
}

void NoteField(const HostField& field, LineNoteKind kind, const std::string& detail) {
  if (field.notes != nullptr) field.notes->Add(field.number, kind, detail);
}

void NoteRefused(const HostLine& line, const std::string& why) {
  if (line.notes != nullptr) line.notes->Add(0, LineNoteKind::Refused, why);
}

}  // namespace veltrax::records
