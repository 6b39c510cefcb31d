/*
 * Expands a status format in one left-to-right pass, bounding both the text and the arguments, so
 * a translated format cannot read past either.
 */
#include "controller/status_format.h"

namespace veltrax {
namespace {

void AppendDecimal(std::u16string& out, int32_t value) {
  // Through int64 so that the lowest int32 has a positive magnitude.
  int64_t magnitude = value;
  if (magnitude < 0) {
    out.push_back(u'-');
    magnitude = -magnitude;
  }
  char16_t digits[20];
  int n = 0;
  // Digits come lowest first, 120 as 0, 2, 1, hence the reversed output; testing last lets zero
  // print "0".
  do {
    digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::u16string FormatStatus(std::u16string_view format, std::initializer_list<int32_t> args) {
  std::u16string out;
  out.reserve(format.size() + 16);
  const int32_t* next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // A '%' ending the text has no following character to read and is copied as is.
    if (c == u'%' && i + 1 < format.size()) {
      const char16_t conversion = format[i + 1];
      if (conversion == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
      if (conversion == u'd') {
        if (next != args.end()) AppendDecimal(out, *next++);
        // Skips the 'd' even when no argument was left.
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace veltrax
