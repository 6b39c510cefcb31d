// Lines are found and edited on the raw bytes, so bytes that do not decode
// in the code page survive a rewrite untouched; only names and values are
// decoded. In 8-bit files the bytes we split at (CR, LF, blank, tab, '=')
// never occur inside a multi-byte character of the code pages hosts use.
#include "platform/profile_ini_text.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/ini_names.h"

namespace veltrax::platform::profile_text {

enum class LineKind { Blank, Comment, Section, Key };

// One line, in units: [begin, content_end) is its text, [content_end, end)
// its line end. A key's name spans [key_begin, key_end).
struct Line {
  size_t begin = 0;
  size_t content_end = 0;
  size_t end = 0;
  LineKind kind = LineKind::Blank;
  std::u16string name;  // section or key name
  size_t key_begin = 0;
  size_t key_end = 0;
  size_t value_begin = 0;  // first unit after '='; content_end when there is none
};

namespace {

constexpr size_t kMaxValueUnits = 2047;  // the system's 2048-unit buffer less its terminator

// The file as a sequence of units: bytes of 8-bit text, or UTF-16LE units
// behind the byte-order mark.
class Units {
 public:
  // 8-bit text converts in code_page's code page.
  Units(Env& code_page, const std::string& file)
      : code_page_(code_page),
        file_(file),
        wide_(file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE') {
    begin_ = wide_ ? 2 : 0;
    count_ = wide_ ? (file.size() - 2) / 2 : file.size();
  }

  bool Wide() const { return wide_; }
  size_t Count() const { return count_; }
  char16_t At(size_t i) const {
    if (!wide_) return static_cast<unsigned char>(file_[i]);
    const size_t b = begin_ + 2 * i;
    return static_cast<char16_t>(static_cast<unsigned char>(file_[b]) |
                                 static_cast<unsigned char>(file_[b + 1]) << 8);
  }
  size_t ByteOffset(size_t unit) const { return begin_ + (wide_ ? 2 * unit : unit); }

  std::u16string Decode(size_t from, size_t to) const {
    if (!wide_) {
      const std::string_view bytes = std::string_view(file_).substr(from, to - from);
      // Names and values are mostly plain ASCII, which every code page maps
      // alike; the converter is for the rest. (The backslash and the tilde
      // are other characters in a Japanese code page.)
      for (char c : bytes) {
        if (c < 0x20 || c > 0x7D || c == 0x5C) return code_page_.AnsiToUtf16(bytes);
      }
      return std::u16string(bytes.begin(), bytes.end());
    }
    std::u16string out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) out.push_back(At(i));
    return out;
  }

  std::string Encode(const std::u16string& text) const {
    if (!wide_) return code_page_.Utf16ToAnsi(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>(c >> 8));
    }
    return out;
  }

 private:
  Env& code_page_;
  const std::string& file_;
  bool wide_;
  size_t begin_;
  size_t count_;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Folded(const std::u16string& name) {
  std::u16string out = name;
  for (char16_t& c : out) c = FoldIniName(c);
  return out;
}

std::u16string Trimmed(const std::u16string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

void Classify(const Units& units, Line& line) {
  size_t first = line.begin;
  size_t last = line.content_end;
  while (first < last && IsBlank(units.At(first))) ++first;
  while (last > first && IsBlank(units.At(last - 1))) --last;
  if (first == last) return;
  const char16_t lead = units.At(first);
  if (lead == u';') {
    line.kind = LineKind::Comment;
    return;
  }
  if (lead == u'[') {
    const std::u16string text = units.Decode(first, last);
    const size_t close = text.rfind(u']');
    if (close != std::u16string::npos) {
      line.kind = LineKind::Section;
      // "[ 1 ]" names section "1", as the system's reader has it.
      line.name = Trimmed(text.substr(1, close - 1));
      return;
    }
  }
  line.kind = LineKind::Key;
  size_t eq = first;
  while (eq < last && units.At(eq) != u'=') ++eq;
  size_t key_end = eq;
  while (key_end > first && IsBlank(units.At(key_end - 1))) --key_end;
  line.key_begin = first;
  line.key_end = key_end;
  line.value_begin = eq < last ? eq + 1 : line.content_end;
  line.name = units.Decode(first, key_end);
}

std::vector<Line> SplitLines(const Units& units) {
  std::vector<Line> lines;
  size_t i = 0;
  const size_t n = units.Count();
  while (i < n) {
    Line line;
    line.begin = i;
    while (i < n && units.At(i) != u'\r' && units.At(i) != u'\n') ++i;
    line.content_end = i;
    if (i < n) {
      if (units.At(i) == u'\r' && i + 1 < n && units.At(i + 1) == u'\n') ++i;
      ++i;
    }
    line.end = i;
    Classify(units, line);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The index of the first section header with this name, or lines.size().
size_t FindSection(const std::vector<Line>& lines, const std::u16string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == LineKind::Section && SameIniName(lines[i].name, section)) return i;
  }
  return lines.size();
}

size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
  return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t header, size_t end,
               const std::u16string& key) {
  for (size_t i = header + 1; i < end; ++i) {
    if (lines[i].kind == LineKind::Key && SameIniName(lines[i].name, key)) return i;
  }
  return end;
}

std::u16string FirstLineEnd(const Units& units, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.end > line.content_end) return units.Decode(line.content_end, line.end);
  }
  return u"\r\n";
}

}  // namespace

Document::Document(Env& code_page, std::string file)
    : code_page_(code_page), file_(std::move(file)) {
  const Units units(code_page_, file_);
  lines_ = SplitLines(units);
  size_t open_header = lines_.size();
  for (size_t i = 0; i <= lines_.size(); ++i) {
    if (i < lines_.size() && lines_[i].kind != LineKind::Section) continue;
    // Line i ends the section that was open, if it is that name's first.
    if (open_header < lines_.size()) {
      auto& entry = sections_[Folded(lines_[open_header].name)];
      if (entry.first == open_header) entry.second = i;
    }
    if (i == lines_.size()) break;
    sections_.emplace(Folded(lines_[i].name), std::make_pair(i, i + 1));
    open_header = i;
  }
}

Document::~Document() = default;

bool Document::Find(const std::u16string& section, const std::u16string& key,
                    std::u16string& value) const {
  const auto named = sections_.find(Folded(section));
  if (named == sections_.end()) return false;
  const auto [header, end] = named->second;
  const size_t found = FindKey(lines_, header, end, key);
  if (found == end) return false;
  const Line& line = lines_[found];
  value = Trimmed(Units(code_page_, file_).Decode(line.value_begin, line.content_end));
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kMaxValueUnits) value.resize(kMaxValueUnits);
  return true;
}

bool FindValue(Env& code_page, const std::string& file, const std::u16string& section,
               const std::u16string& key, std::u16string& value) {
  return Document(code_page, file).Find(section, key, value);
}

std::string WithValue(Env& code_page, const std::string& file, const std::u16string& section,
                      const std::u16string& key, const std::u16string& value) {
  const Units units(code_page, file);
  const std::vector<Line> lines = SplitLines(units);
  const std::u16string line_end = FirstLineEnd(units, lines);
  const std::string entry = units.Encode(key + u"=" + value + line_end);

  const size_t header = FindSection(lines, section);
  if (header < lines.size()) {
    const size_t end = SectionEnd(lines, header);
    const size_t found = FindKey(lines, header, end, key);
    if (found < end) {
      // The key keeps its spelling and indentation, the line its line end.
      const Line& line = lines[found];
      const size_t from = units.ByteOffset(line.key_end);
      const size_t to = units.ByteOffset(line.content_end);
      return file.substr(0, from) + units.Encode(u"=" + value) + file.substr(to);
    }
    size_t last = header;
    for (size_t i = header + 1; i < end; ++i) {
      if (lines[i].kind != LineKind::Blank) last = i;
    }
    const Line& after = lines[last];
    const size_t at = units.ByteOffset(after.end);
    // The last line of the file may lack its line end.
    const std::string lead =
        after.end == after.content_end ? units.Encode(line_end) : std::string();
    return file.substr(0, at) + lead + entry + file.substr(at);
  }

  // A new section goes at the end; in a UTF-16 file an odd last byte stays last.
  const size_t at = units.ByteOffset(units.Count());
  std::string tail;
  if (units.Count() > 0 && units.At(units.Count() - 1) != u'\n' &&
      units.At(units.Count() - 1) != u'\r') {
    tail = units.Encode(line_end);
  }
  tail += units.Encode(u"[" + section + u"]" + line_end) + entry;
  return file.substr(0, at) + tail + file.substr(at);
}

namespace {

// Names that cannot change how the file splits into lines and sections:
// ASCII without blanks at the ends and without the characters that start a
// comment or a section, end a section or end a key. The one-pass rewrite
// handles these; any other edit list is applied edit by edit.
bool IsPlainName(const std::u16string& name) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  for (char16_t c : name) {
    if (c < 0x20 || c > 0x7E || c == u'[' || c == u']' || c == u'=' || c == u';') return false;
  }
  return true;
}

bool IsPlainEdit(const ProfileEdit& edit) {
  if (!IsPlainName(edit.section) || !IsPlainName(edit.key)) return false;
  for (char16_t c : edit.value) {
    if (c == u'\r' || c == u'\n') return false;
  }
  return true;
}

struct NewKey {
  std::u16string key;  // as the first edit spelled it
  std::u16string folded;
  std::u16string value;
};

void SetNewKey(std::vector<NewKey>& keys, const ProfileEdit& edit) {
  const std::u16string folded = Folded(edit.key);
  for (NewKey& k : keys) {
    if (k.folded == folded) {
      k.value = edit.value;
      return;
    }
  }
  keys.push_back(NewKey{edit.key, folded, edit.value});
}

struct NewSection {
  std::u16string name;
  std::vector<NewKey> keys;
};

}  // namespace

std::string WithValues(Env& code_page, const std::string& file,
                       const std::vector<ProfileEdit>& edits) {
  bool plain = true;
  for (const ProfileEdit& edit : edits) plain = plain && IsPlainEdit(edit);
  if (!plain || edits.empty()) {
    std::string out = file;
    for (const ProfileEdit& edit : edits)
      out = WithValue(code_page, out, edit.section, edit.key, edit.value);
    return out;
  }

  const Units units(code_page, file);
  const std::vector<Line> lines = SplitLines(units);
  const std::u16string line_end = FirstLineEnd(units, lines);

  // The first header of each name and the end of its section.
  std::unordered_map<std::u16string, std::pair<size_t, size_t>> sections;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::Section) continue;
    const std::u16string folded = Folded(lines[i].name);
    if (sections.count(folded) == 0)
      sections.emplace(folded, std::make_pair(i, SectionEnd(lines, i)));
  }

  // What each edit does, decided against the file as it was: an existing
  // key's new value, a new key behind its section's last non-blank line, or
  // a new section at the end. A later edit of the same key wins.
  std::unordered_map<size_t, std::u16string> replaced;       // key line -> value
  std::unordered_map<size_t, std::vector<NewKey>> inserted;  // line inserted after -> keys
  std::vector<NewSection> appended;
  std::unordered_map<std::u16string, size_t> appended_index;
  for (const ProfileEdit& edit : edits) {
    const std::u16string folded = Folded(edit.section);
    const auto named = sections.find(folded);
    if (named != sections.end()) {
      const auto [header, end] = named->second;
      const size_t found = FindKey(lines, header, end, edit.key);
      if (found < end) {
        replaced[found] = edit.value;
        continue;
      }
      size_t last = header;
      for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Blank) last = i;
      }
      SetNewKey(inserted[last], edit);
      continue;
    }
    auto at = appended_index.find(folded);
    if (at == appended_index.end()) {
      at = appended_index.emplace(folded, appended.size()).first;
      appended.push_back(NewSection{edit.section, {}});
    }
    SetNewKey(appended[at->second].keys, edit);
  }

  const auto entry = [&](const NewKey& k) {
    return units.Encode(k.key + u"=" + k.value + line_end);
  };
  std::string out;
  out.reserve(file.size() + 64 * edits.size());
  out += file.substr(0, units.ByteOffset(0));
  bool ends_with_line_end = units.Count() == 0 || units.At(units.Count() - 1) == u'\n' ||
                            units.At(units.Count() - 1) == u'\r';
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const auto value = replaced.find(i);
    if (value != replaced.end()) {
      out.append(file, units.ByteOffset(line.begin),
                 units.ByteOffset(line.key_end) - units.ByteOffset(line.begin));
      out += units.Encode(u"=" + value->second);
      out.append(file, units.ByteOffset(line.content_end),
                 units.ByteOffset(line.end) - units.ByteOffset(line.content_end));
    } else {
      out.append(file, units.ByteOffset(line.begin),
                 units.ByteOffset(line.end) - units.ByteOffset(line.begin));
    }
    const auto keys = inserted.find(i);
    if (keys == inserted.end()) continue;
    // The last line of the file may lack its line end.
    if (line.end == line.content_end) {
      out += units.Encode(line_end);
      ends_with_line_end = true;
    }
    for (const NewKey& k : keys->second) out += entry(k);
  }
  if (!appended.empty() && !ends_with_line_end) out += units.Encode(line_end);
  for (const NewSection& section : appended) {
    out += units.Encode(u"[" + section.name + u"]" + line_end);
    for (const NewKey& k : section.keys) out += entry(k);
  }
  // In a UTF-16 file an odd last byte stays last.
  out += file.substr(units.ByteOffset(units.Count()));
  return out;
}

}  // namespace veltrax::platform::profile_text
