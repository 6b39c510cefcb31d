// Field texts of received lines, as the simulator writes them.
#include "received_text.h"

namespace veltrax::sim {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kHighestTrimmed = 32;
constexpr std::u16string_view kCommaMark = u"[<2C>]";
constexpr std::u16string_view kBreakMark = u"[<br>]";

// Digits by hand: no locale may group them.
std::u16string Digits(uint64_t value, size_t at_least = 1) {
  std::u16string out;
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (out.size() < at_least) out.insert(out.begin(), u'0');
  return out;
}

std::u16string SignedText(int64_t value) {
  if (value >= 0) return Digits(static_cast<uint64_t>(value));
  return u"-" + Digits(static_cast<uint64_t>(-value));
}

uint32_t Little32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysOf(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

template <typename Text>
Text Trimmed(const Text& text) {
  size_t begin = 0, end = text.size();
  const auto trimmed = [](auto c) { return static_cast<uint32_t>(c) <= kHighestTrimmed; };
  while (begin < end && trimmed(text[begin])) ++begin;
  while (end > begin && trimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool High(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool Low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string NumberText(const uint8_t* field, size_t width, bool is_signed) {
  switch (width) {
    case 1:
      return is_signed ? SignedText(static_cast<int8_t>(field[0])) : Digits(field[0]);
    case 2: {
      const uint16_t v = static_cast<uint16_t>(field[0] | (field[1] << 8));
      return is_signed ? SignedText(static_cast<int16_t>(v)) : Digits(v);
    }
    default: {
      const uint32_t v = Little32(field);
      return is_signed ? SignedText(static_cast<int32_t>(v)) : Digits(v);
    }
  }
}

std::u16string HundredthsText(const uint8_t* field) {
  const uint32_t v = Little32(field);
  return Digits(v / 100) + u"." + Digits(v % 100, 2);
}

std::u16string TenThousandthsText(int32_t value) {
  const int64_t wide = value;
  const uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide);
  return (wide < 0 ? u"-" : u"") + Digits(magnitude / 10000) + u"." + Digits(magnitude % 10000, 4);
}

std::u16string DateTimeText(const uint8_t* field, const Day& today) {
  int part[6];
  for (int i = 0; i < 6; ++i) part[i] = static_cast<int8_t>(field[i]);
  int year = 2000 + part[0], month = part[1], day = part[2];
  int hour = part[3], minute = part[4], second = part[5];
  const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysOf(year, month) &&
                     hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                     second < 60;
  if (!valid) {
    year = today.year, month = today.month, day = today.day;
    hour = minute = second = 0;
  }
  const auto two = [](int v) { return Digits(static_cast<uint64_t>(v), 2); };
  return Digits(static_cast<uint64_t>(year), 4) + u"-" + two(month) + u"-" + two(day) + u" " +
         two(hour) + u":" + two(minute) + u":" + two(second);
}

std::u16string FlagText(const uint8_t* field) { return field[0] == 1 ? u"1" : u"0"; }

std::u16string Utf16FieldText(const uint8_t* field, size_t width) {
  std::u16string units;
  for (size_t i = 0; i + 1 < width; i += 2)
    units.push_back(static_cast<char16_t>(field[i] | (field[i + 1] << 8)));
  return Trimmed(units);
}

std::u16string EightBitFieldText(const uint8_t* field, size_t width, const Decode8Bit& decode) {
  const std::string bytes = Trimmed(std::string(reinterpret_cast<const char*>(field), width));
  if (decode) return decode(bytes);
  std::u16string out;
  for (unsigned char c : bytes) out.push_back(c < 128 ? char16_t(c) : kReplacement);
  return out;
}

std::u16string WithMarks(const std::u16string& text, bool line_feeds) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u',') {
      out += kCommaMark;
    } else if (c == u'\n' && line_feeds) {
      out += kBreakMark;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string OneLine(const std::u16string& line) {
  std::u16string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
      out += kBreakMark;
    } else if (High(c) && i + 1 < line.size() && Low(line[i + 1])) {
      out.push_back(c);
      out.push_back(line[++i]);
    } else {
      out.push_back(High(c) || Low(c) ? kReplacement : c);
    }
  }
  return out;
}

}  // namespace veltrax::sim
