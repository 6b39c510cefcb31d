// UTF-8 <-> UTF-16 by hand, so terminals, logs and tests need no locale.
#include "platform/utf.h"

#include <cstdint>
#include <string>

namespace veltrax::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The first byte carries the length and the top bits, each later byte six more: U+20AC becomes E2
// 82 AC. Surrogates are not checked here; callers replace them first.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // The 20 bits left are split in two halves: U+1F600 leaves 0xF600, giving D83D and DE00. c
    // must not be above 0x10FFFF.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for the whole result, as no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; a lower result is an overlong form and is
    // refused.
    char32_t min = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
      // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
      // and by F5 and above, which lie past U+10FFFF.
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    // Each broken sequence gives one U+FFFD and decoding resumes at the first
    // byte that is not a continuation of it.
    size_t taken = 1;
    bool complete = true;
    for (; taken <= extra; ++taken) {
      if (i + taken >= text.size() || (static_cast<uint8_t>(text[i + taken]) & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      c = (c << 6) | (static_cast<uint8_t>(text[i + taken]) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (!complete || c < min || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out.push_back(static_cast<char16_t>(kReplacement));
    } else {
      AppendUtf16(out, c);
    }
    i += taken;
  }
  return out;
}

std::u16string DecimalUtf16(int64_t value) {
  const std::string digits = std::to_string(value);
  // The digits and the minus sign are ASCII, so each char widens to the same UTF-16 unit.
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace veltrax::platform
