// Escape marks: six-character texts that stand for a comma, a line feed and
// U+001A where those would break a received line or its fields. Marks match
// regardless of letter case; each replacement runs through the whole text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace veltrax {

// How the converters replace escape marks in host texts; the controller's
// setting (its default is the first).
enum class EscapeReplaceMode {
  ReplaceAllIgnoreCase,  // every occurrence, letter case ignored (the default)
  ReplaceAll,
  ReplaceFirstIgnoreCase,
  ReplaceFirst,
};

namespace records {

inline constexpr std::u16string_view kCommaMark = u"[<2C>]";       // U+002C
inline constexpr std::u16string_view kLineFeedMark = u"[<br>]";    // U+000A
inline constexpr std::u16string_view kSubstituteMark = u"[<pr>]";  // U+001A
inline constexpr std::u16string_view kComma = u",";
inline constexpr std::u16string_view kLineFeed = u"\n";
inline constexpr std::u16string_view kSubstitute = u"\x1a";

struct EscapeRule {
  std::u16string_view from;
  std::u16string_view to;
};

// Replaces from by to in text (ASCII letters match in either case unless the
// mode says otherwise); replaced text is not searched again. An empty from
// changes nothing.
void ReplaceText(std::u16string& text, std::u16string_view from, std::u16string_view to,
                 EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase);
// The same on 8-bit text; from and to are ASCII.
void ReplaceText(std::string& text, std::u16string_view from, std::u16string_view to,
                 EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase);

// The rules one after the other, in the order given.
void ApplyRules(std::u16string& text, std::initializer_list<EscapeRule> rules,
                EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase);
void ApplyRules(std::string& text, std::initializer_list<EscapeRule> rules,
                EscapeReplaceMode mode = EscapeReplaceMode::ReplaceAllIgnoreCase);

}  // namespace records
}  // namespace veltrax
