// One received line, whatever its record's text fields held.
#include "records/received_line.h"

#include "records/escape_marks.h"

namespace veltrax::records {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string KeepOnOneLine(std::u16string line) {
  std::u16string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i];
    if (unit == u'\r' || unit == u'\n') {
      // CR LF is one break, so it gives one mark.
      if (unit == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
      out += kLineFeedMark;
    } else if (IsHighSurrogate(unit) && i + 1 < line.size() && IsLowSurrogate(line[i + 1])) {
      out += unit;
      out += line[++i];
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out += kReplacement;
    } else {
      out += unit;
    }
  }
  return out;
}

}  // namespace veltrax::records
