// The in-memory INI file stored as UTF-16LE.
#include "platform/mem_ini_utf16.h"

#include "platform/ini_names.h"

namespace veltrax::platform {
namespace {

// Blanks and control characters alike are trimmed, as the host's own INI
// object trims its lines.
bool IsTrimmed(char16_t c) { return c <= u' '; }

std::u16string Trim(const std::u16string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The low byte goes first whatever the host's byte order: u'A' (0x0041) becomes 41 00.
void AppendUtf16Le(std::string& out, const std::u16string& text) {
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
}

// A template, so that ReadString gets a pointer to const and WriteString one it can edit. The
// pointer leads into the vector and goes stale once a section is added.
template <typename Sections>
auto FindSection(Sections& sections, const std::u16string& name) -> decltype(&sections[0]) {
  for (auto& section : sections) {
    if (SameIniName(section.name, name)) return &section;
  }
  return nullptr;
}

// The first match wins: of duplicate keys in a loaded file only the first is read or changed,
// while the later ones stay and are saved again.
template <typename Keys>
auto FindKey(Keys& keys, const std::u16string& name) -> decltype(&keys[0]) {
  for (auto& key : keys) {
    if (SameIniName(key.first, name)) return &key;
  }
  return nullptr;
}

}  // namespace

void MemIniUtf16::LoadFromFile(Env& env, const std::u16string& path) {
  std::string bytes;
  // A failed read counts as an empty file, so the sections held before are dropped in either case.
  if (!env.ReadWholeFile(path, bytes)) bytes.clear();
  LoadFromBytes(bytes);
}

void MemIniUtf16::LoadFromBytes(const std::string& bytes) {
  sections_.clear();
  size_t at = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Only whole units are decoded; an odd byte at the end is dropped.
  for (; at + 1 < bytes.size(); at += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         static_cast<unsigned char>(bytes[at + 1]) << 8));
  }

  // Points into sections_, so it is set again after the push_back below, which may move the
  // elements.
  Section* current = nullptr;
  size_t i = 0;
  while (i < text.size()) {
    size_t stop = i;
    while (stop < text.size() && text[stop] != u'\r' && text[stop] != u'\n') ++stop;
    const std::u16string line = Trim(text.substr(i, stop - i));
    i = stop;
    if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (i < text.size()) ++i;

    if (line.empty() || line[0] == u';') continue;
    // "[ Main ]" names the section "Main". A line such as "[Main" without its closing bracket is
    // treated as a key line.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      const std::u16string name = Trim(line.substr(1, line.size() - 2));
      // A header that repeats an earlier name reopens that section, and its keys are added after
      // those already there.
      current = FindSection(sections_, name);
      if (current == nullptr) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    if (current == nullptr) continue;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) {
      // A line without '=' is kept as a key with an empty value, so it is saved as "key=".
      current->keys.emplace_back(line, std::u16string());
    } else {
      // Only the first '=' splits: "a = b=c" gives the key "a" and the value "b=c".
      current->keys.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
  }
}

std::u16string MemIniUtf16::ReadString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& fallback) const {
  const Section* found = FindSection(sections_, section);
  if (found == nullptr) return fallback;
  const auto* entry = FindKey(found->keys, key);
  // A key that is present with an empty value gives the empty string, not the fallback.
  return entry != nullptr ? entry->second : fallback;
}

void MemIniUtf16::WriteString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& value) {
  Section* found = FindSection(sections_, section);
  if (found == nullptr) {
    sections_.push_back(Section{section, {}});
    found = &sections_.back();
  }
  // An existing key keeps its place and its spelling; only the value changes.
  if (auto* entry = FindKey(found->keys, key)) {
    entry->second = value;
  } else {
    found->keys.emplace_back(key, value);
  }
}

std::string MemIniUtf16::SaveToBytes() const {
  std::string out = "\xFF\xFE";
  // Comments and lines outside sections were not kept by loading, so saving over the loaded file
  // removes them.
  for (const Section& section : sections_) {
    AppendUtf16Le(out, u"[" + section.name + u"]\r\n");
    for (const auto& entry : section.keys)
      AppendUtf16Le(out, entry.first + u"=" + entry.second + u"\r\n");
    AppendUtf16Le(out, u"\r\n");
  }
  return out;
}

bool MemIniUtf16::SaveToFile(Env& env, const std::u16string& path) const {
  return env.ReplaceFileContents(path, SaveToBytes()).Ok();
}

}  // namespace veltrax::platform
