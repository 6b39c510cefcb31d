// The receive writers. Digits are formatted by hand so that no locale can put
// a comma or a grouping mark into a received line.
#include "records/receive_writers.h"

#include <string_view>

#include "protocol/byte_order.h"
#include "records/code_page_text.h"
#include "records/host_data_file.h"

namespace veltrax::records {
namespace {

// Digits come out lowest first into the buffer and are then copied back in reverse. Twenty places
// hold the largest 64-bit value, 18446744073709551615. min_digits only pads; a longer number is
// never cut.
void AppendDigits(std::u16string& out, uint64_t value, size_t min_digits) {
  char16_t digits[20];
  size_t n = 0;
  // The body runs once even for 0, so zero gives "0" and not an empty text.
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = n; i < min_digits; ++i) out.push_back(u'0');
  while (n > 0) out.push_back(digits[--n]);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must already be 1 to 12, since it indexes the array.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::u16string WriteSigned(int64_t value) {
  std::u16string out;
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    out.push_back(u'-');
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude has no
    // positive int64_t.
    magnitude = 0 - magnitude;
  }
  AppendDigits(out, magnitude, 1);
  return out;
}

std::u16string WriteUnsigned(uint64_t value) {
  std::u16string out;
  AppendDigits(out, value, 1);
  return out;
}

std::u16string WriteInteger(const uint8_t* field, size_t width, bool is_signed) {
  switch (width) {
    case 1:
      // The cast to the signed type of the field's own width carries the sign: byte 0xFF gives -1
      // signed and 255 unsigned.
      return is_signed ? WriteSigned(static_cast<int8_t>(field[0])) : WriteUnsigned(field[0]);
    case 2: {
      uint16_t v = GetU16Le(field);
      return is_signed ? WriteSigned(static_cast<int16_t>(v)) : WriteUnsigned(v);
    }
    // Any width other than 1 or 2 reads four bytes.
    default: {
      uint32_t v = GetU32Le(field);
      return is_signed ? WriteSigned(static_cast<int32_t>(v)) : WriteUnsigned(v);
    }
  }
}

std::u16string WriteFlag(const uint8_t* field) { return field[0] == 1 ? u"1" : u"0"; }

std::u16string WriteDecimal(const uint8_t* field) {
  // Whole hundredths of an unsigned 32-bit value: the same digits as the
  // value divided by 100 in double and printed with two decimals.
  uint32_t v = GetU32Le(field);
  std::u16string out;
  AppendDigits(out, v / 100, 1);
  out.push_back(u'.');
  // The remainder needs its leading zero: 1205 splits into 12 and 5 and must give "12.05", not
  // "12.5".
  AppendDigits(out, v % 100, 2);
  return out;
}

std::u16string WriteDateTime(const uint8_t* field, const platform::LocalDateTime& today) {
  // A signed byte puts the year between 1872 and 2127, so it stays positive for the unsigned cast
  // below.
  int year = 2000 + static_cast<int8_t>(field[0]);
  int month = static_cast<int8_t>(field[1]);
  int day = static_cast<int8_t>(field[2]);
  int hour = static_cast<int8_t>(field[3]);
  int minute = static_cast<int8_t>(field[4]);
  int second = static_cast<int8_t>(field[5]);
  // The month is tested before DaysInMonth is called, because the && chain stops at the first
  // failure.
  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
               hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
               second <= 59;
  // One bad part discards the whole value: a zero-filled field has month 0 and so gives today at
  // midnight.
  if (!valid) {
    year = today.year, month = today.month, day = today.day;
    hour = minute = second = 0;
  }
  std::u16string out;
  AppendDigits(out, static_cast<uint64_t>(year), 4);
  out.push_back(u'-');
  AppendDigits(out, static_cast<uint64_t>(month), 2);
  out.push_back(u'-');
  AppendDigits(out, static_cast<uint64_t>(day), 2);
  out.push_back(u' ');
  AppendDigits(out, static_cast<uint64_t>(hour), 2);
  out.push_back(u':');
  AppendDigits(out, static_cast<uint64_t>(minute), 2);
  out.push_back(u':');
  AppendDigits(out, static_cast<uint64_t>(second), 2);
  return out;
}

std::u16string ReadAnsiField(const uint8_t* field, size_t width, platform::Env* code_page) {
  // The explicit length keeps a zero byte from ending the text early.
  std::string_view bytes(reinterpret_cast<const char*>(field), width);
  return AnsiToUtf16With(code_page, TrimField(bytes));
}

std::u16string ReadUtf16Field(const uint8_t* field, size_t width) {
  // An odd width leaves its last byte unread: 5 bytes give 2 units.
  std::u16string units(width / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = GetU16Le(field + 2 * i);
  return std::u16string(TrimField(std::u16string_view(units)));
}

}  // namespace veltrax::records
