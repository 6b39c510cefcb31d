// Replacing escape marks in both text forms. The marks are ASCII, so letter
// case is folded for A-Z only, and 8-bit text is searched byte by byte.
#include "records/escape_marks.h"

#include <cstddef>
#include <type_traits>

namespace veltrax::records {
namespace {

// Touches only A to Z, so bytes of an 8-bit code page above 0x7F compare exactly.
template <typename Char>
Char FoldCase(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

bool IgnoresCase(EscapeReplaceMode mode) {
  return mode == EscapeReplaceMode::ReplaceAllIgnoreCase ||
         mode == EscapeReplaceMode::ReplaceFirstIgnoreCase;
}

bool ReplacesAll(EscapeReplaceMode mode) {
  return mode == EscapeReplaceMode::ReplaceAllIgnoreCase || mode == EscapeReplaceMode::ReplaceAll;
}

template <typename Char>
bool MatchesAt(const std::basic_string<Char>& text, size_t at, std::u16string_view from,
               bool ignore_case) {
  // Expects at to be no greater than the size of the text, or the unsigned difference would wrap;
  // the loop in Replace ensures it.
  if (text.size() - at < from.size()) return false;
  for (size_t i = 0; i < from.size(); ++i) {
    // Going through the unsigned type keeps byte 0xE9 as 0x00E9; a signed char would widen to
    // 0xFFE9.
    char16_t a = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[at + i]));
    char16_t b = from[i];
    if (ignore_case ? FoldCase(a) != FoldCase(b) : a != b) return false;
  }
  return true;
}

// Copies the text from left to right into a new string. What was put in is not searched again:
// replacing "XX" by "X" turns "aXXXb" into "aXXb".
template <typename Char>
void Replace(std::basic_string<Char>& text, std::u16string_view from, std::u16string_view to,
             EscapeReplaceMode mode) {
  // An empty mark would match everywhere without moving at forward, and the loop would not end.
  if (from.empty()) return;
  const bool ignore_case = IgnoresCase(mode);
  std::basic_string<Char> out;
  out.reserve(text.size());
  size_t at = 0;
  bool replaced = false;
  while (at < text.size()) {
    // In the two modes that replace one match, replaced ends the search and the rest is copied
    // unchanged.
    if ((!replaced || ReplacesAll(mode)) && MatchesAt(text, at, from, ignore_case)) {
      for (char16_t c : to) out.push_back(static_cast<Char>(c));
      at += from.size();
      replaced = true;
      continue;
    }
    out.push_back(text[at]);
    ++at;
  }
  text.swap(out);
}

}  // namespace

void ReplaceText(std::u16string& text, std::u16string_view from, std::u16string_view to,
                 EscapeReplaceMode mode) {
  Replace(text, from, to, mode);
}

void ReplaceText(std::string& text, std::u16string_view from, std::u16string_view to,
                 EscapeReplaceMode mode) {
  Replace(text, from, to, mode);
}

// The rules run in list order, each over the result of the one before, so their order matters: "a"
// to "b" followed by "b" to "c" turns "a" into "c". A mode that replaces only the first match does
// so once per rule.
void ApplyRules(std::u16string& text, std::initializer_list<EscapeRule> rules,
                EscapeReplaceMode mode) {
  for (const EscapeRule& rule : rules) Replace(text, rule.from, rule.to, mode);
}

void ApplyRules(std::string& text, std::initializer_list<EscapeRule> rules,
                EscapeReplaceMode mode) {
  for (const EscapeRule& rule : rules) Replace(text, rule.from, rule.to, mode);
}

}  // namespace veltrax::records
