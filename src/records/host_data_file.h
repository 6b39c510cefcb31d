// The host data file of a send job: its encoding, its lines and the fields of
// a line. A file that starts with FF FE is UTF-16LE text; any other file is
// 8-bit text in the system code page from its first byte. Lines end with a
// line feed, which stays in the line (with a carriage return ahead of it) for
// trimming to remove. Fields are split at commas the same way in both modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace veltrax::records {

class LineNotes;

enum class TextMode : uint8_t {
  Ansi,   // 8-bit text in the system code page
  Utf16,  // UTF-16LE text behind the byte-order mark
};

// Drops every character with the code 32 or lower from both ends.
std::string_view TrimField(std::string_view text);
std::u16string_view TrimField(std::u16string_view text);

// One field of a line, viewing the line's text (valid while the line lives).
// Exactly one of bytes and units is used, by mode.
struct HostField {
  TextMode mode = TextMode::Ansi;
  bool present = false;  // false: the line does not reach this field
  int number = 0;        // its place in the line, from 1 (notes name it)
  std::string_view bytes;
  std::u16string_view units;
  // The line's: the Env whose code page converts the field (see HostLine).
  platform::Env* code_page = nullptr;
  // The line's: where a check notes what the send makes of the field.
  LineNotes* notes = nullptr;

  HostField Trimmed() const;
  bool Empty() const { return mode == TextMode::Ansi ? bytes.empty() : units.empty(); }
  // The field's text as it stands (not trimmed), converted where the mode
  // differs: UTF-16 to the code page, or 8-bit from it.
  std::string ToAnsi() const;
  std::u16string ToUtf16() const;
};

// One line as read, line feed and carriage return included. Exactly one of
// bytes and units is used, by mode.
struct HostLine {
  TextMode mode = TextMode::Ansi;
  std::string bytes;
  std::u16string units;
  // The Env whose code page converts the line's fields: the reader's Env
  // for a line read from a file. A line built without one converts ASCII
  // only (each other character becomes U+FFFD, or '?' in 8-bit text), as
  // an unknown code page does. The Env outlives the line.
  platform::Env* code_page = nullptr;
  // A check's notes of the line, or null: nothing is noted in a send.
  LineNotes* notes = nullptr;

  static HostLine FromAnsi(std::string bytes, platform::Env* code_page = nullptr);
  static HostLine FromUtf16(std::u16string units, platform::Env* code_page = nullptr);

  size_t Size() const { return mode == TextMode::Ansi ? bytes.size() : units.size(); }
  // Commas + 1: every line, even an empty one, has field 1.
  int FieldCount() const;
  // Field n, counted from 1: from behind the (n-1)-th comma up to the n-th
  // comma or the end of the line. A field the line does not reach (or n < 1)
  // comes back empty with present false.
  HostField Field(int n) const;
  // Everything behind the n-th comma up to the end of the line, commas
  // included (n >= 1); not present when the line has fewer commas.
  HostField RestAfterComma(int n) const;
};

// The fields of one line, split once: the commas are found in one pass, so
// a parser that reads many fields of a long line does not rescan it from
// its start for each. Views the line, which must outlive it and stay as it
// is. Answers exactly as HostLine's Field and RestAfterComma do.
class HostFields {
 public:
  explicit HostFields(const HostLine& line);

  TextMode Mode() const { return line_.mode; }
  int Count() const { return static_cast<int>(commas_.size()) + 1; }
  HostField Field(int n) const;
  HostField RestAfterComma(int n) const;

 private:
  HostField Span(size_t begin, size_t end) const;

  const HostLine& line_;
  std::vector<uint32_t> commas_;  // offsets of every comma, in order
};

// Reads a host data file line by line. Not thread-safe; one reader per file.
class HostDataFile {
 public:
  // The file is env's; env outlives the reader.
  explicit HostDataFile(platform::Env& env) : env_(env) {}
  ~HostDataFile();
  HostDataFile(const HostDataFile&) = delete;
  HostDataFile& operator=(const HostDataFile&) = delete;

  // Opens the file for reading and decides its mode from its first two
  // bytes. A failure, with the system's error, when it does not open.
  platform::FileResult Open(const std::u16string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  TextMode Mode() const { return mode_; }

  // The next line, up to and including its line feed, however long it is:
  // a long line is never cut into pieces, since a piece would be a cut or a
  // bogus record. False when the end of the file (or a read error) came
  // before any character of a line.
  bool ReadLine(HostLine& line);

 private:
  // Makes at least `want` bytes available behind pos_ unless the file ends
  // first; false when fewer are there.
  bool Fill(size_t want);

  platform::Env& env_;
  std::unique_ptr<platform::File> file_;
  TextMode mode_ = TextMode::Ansi;
  bool at_end_ = false;
  // Lines are read in blocks, not a byte at a time.
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool file_drained_ = false;
};

}  // namespace veltrax::records
