/*
 * Measures UTF-16 text in terminal cells instead of code units, and finds and draws a percentage.
 * DisplayWidth and ClipToWidth walk the text through the same two helpers, so padding and clipping
 * agree on every width. A caller must test ProgressPercent for -1 itself, since ProgressBar draws
 * a negative percent as 0.
 */
#include "veltrax/terminal_text.h"

namespace veltrax::tool {
namespace {

// One code point from text at *at, moving *at past it; a lone surrogate
// counts as itself.
char32_t NextCodePoint(std::u16string_view text, size_t* at) {
  char32_t c = text[(*at)++];
  if (c >= 0xD800 && c <= 0xDBFF && *at < text.size()) {
    const char32_t low = text[*at];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*at;
      // D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000, one character of two cells.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return c;
}

int CellsOf(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if ((c >= 0x0300 && c <= 0x036F) || c == 0x200B) return 0;  // combining marks
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
                    (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
                    (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

int DisplayWidth(std::u16string_view text) {
  int cells = 0;
  for (size_t at = 0; at < text.size();) cells += CellsOf(NextCodePoint(text, &at));
  return cells;
}

std::u16string ClipToWidth(std::u16string_view text, int cells) {
  int used = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = at;
    const int w = CellsOf(NextCodePoint(text, &next));
    // A wide character that would cross the limit is left out whole: two of them clipped to 3
    // cells give one, 2 cells wide. Marks of no width after the last fitting character are kept.
    if (used + w > cells) break;
    used += w;
    at = next;
  }
  return std::u16string(text.substr(0, at));
}

// A text already wider than cells comes back uncut.
std::u16string PadToWidth(std::u16string_view text, int cells) {
  std::u16string out(text);
  for (int w = DisplayWidth(text); w < cells; ++w) out += u' ';
  return out;
}

int ProgressPercent(std::u16string_view status) {
  for (size_t at = status.find(u'%'); at != std::u16string_view::npos;
       at = status.find(u'%', at + 1)) {
    size_t first = at;
    while (first > 0 && status[first - 1] >= u'0' && status[first - 1] <= u'9') --first;
    // A '%' without a digit before it is passed over: "a% 45%" gives 45.
    if (first == at) continue;
    // More digits than a percent can have would only overflow; cap them.
    long value = 0;
    for (size_t i = first; i < at; ++i) {
      value = value * 10 + (status[i] - u'0');
      if (value > 100) value = 100;
    }
    return static_cast<int>(value);
  }
  return -1;
}

std::u16string ProgressBar(int percent, int cells) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // Rounds down, so 99 percent of 20 cells fills 19 and only 100 fills them all.
  const int filled = percent * cells / 100;
  std::u16string bar = u"[";
  bar.append(static_cast<size_t>(filled), u'#');
  bar.append(static_cast<size_t>(cells - filled), u'-');
  bar += u"] ";
  std::u16string number;
  for (int v = percent;; v /= 10) {
    number.insert(number.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (v < 10) break;
  }
  // The clamp above allows at most three digits, so this cannot wrap below zero; the bar keeps one
  // width as the percent grows.
  bar.append(3 - number.size(), u' ');
  return bar + number + u"%";
}

}  // namespace veltrax::tool
