// The send codecs. Numbers are read without the locale: a host file means the
// same on every machine, and its fields never hold a comma, so the full stop
// is the only decimal separator a field can carry.
#include "records/send_codecs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/utf.h"
#include "protocol/byte_order.h"
#include "records/line_notes.h"

namespace veltrax::records {
namespace {

// The trimmed field as 8-bit text. Numbers and dates are ASCII, so a UTF-16
// field with any unit above 0x7F simply does not read as one (marked by a
// byte that no number contains). Short texts, which every number and date
// is, stay in the object; only a longer one takes the heap.
class AsciiText {
 public:
  explicit AsciiText(const HostField& field) {
    const HostField t = field.Trimmed();
    if (t.mode == TextMode::Ansi) {
      text_ = t.bytes;
      return;
    }
    char* out = inline_;
    if (t.units.size() > sizeof inline_) {
      heap_.resize(t.units.size());
      out = &heap_[0];
    }
    for (size_t i = 0; i < t.units.size(); ++i) {
      const char16_t u = t.units[i];
      out[i] = u < 0x80 ? static_cast<char>(u) : '\x80';
    }
    text_ = std::string_view(out, t.units.size());
  }
  AsciiText(const AsciiText&) = delete;
  AsciiText& operator=(const AsciiText&) = delete;

  std::string_view View() const { return text_; }

 private:
  char inline_[64];
  std::string heap_;
  std::string_view text_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optionally signed string of decimal digits that fits int64.
std::optional<int64_t> ParseInt64(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) return std::nullopt;
  // Accumulate toward the negative side, which holds one more value.
  int64_t value = 0;
  const int64_t floor = std::numeric_limits<int64_t>::min();
  // value * 10 - digit stays in range while value is above floor / 10, or
  // equal to it with a digit up to floor's last one; no division per digit.
  constexpr int64_t kFloorTenth = std::numeric_limits<int64_t>::min() / 10;
  constexpr int kFloorLastDigit = -static_cast<int>(std::numeric_limits<int64_t>::min() % 10);
  for (; at < text.size(); ++at) {
    if (!IsDigit(text[at])) return std::nullopt;
    int digit = text[at] - '0';
    if (value < kFloorTenth || (value == kFloorTenth && digit > kFloorLastDigit))
      return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == floor) return std::nullopt;
    value = -value;
  }
  return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  std::optional<int64_t> v = ParseInt64(text);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Optional sign, digits, optionally a full stop and more digits; at least one
// digit in all.
std::optional<double> ParseDecimal(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const size_t number_start = at;
  size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0 || at != text.size()) return std::nullopt;
  double value = 0;
  const char* first = text.data() + number_start;
  const char* last = text.data() + text.size();
  auto result = std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return negative ? -value : value;
}

struct Moment {
  int year, month, day, hour, minute, second;
};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads 1 to max_digits digits at text[at]; advances at.
bool ReadNumber(std::string_view text, size_t& at, size_t max_digits, int& value) {
  size_t start = at;
  value = 0;
  while (at < text.size() && IsDigit(text[at]) && at - start < max_digits) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > start;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// "hh:nn:ss" or "hh:nn" from at to the end of the text.
bool ReadTime(std::string_view text, size_t at, Moment& m) {
  if (!ReadNumber(text, at, 2, m.hour) || !Expect(text, at, ':') ||
      !ReadNumber(text, at, 2, m.minute))
    return false;
  m.second = 0;
  if (at < text.size() && (!Expect(text, at, ':') || !ReadNumber(text, at, 2, m.second)))
    return false;
  return at == text.size() && m.hour <= 23 && m.minute <= 59 && m.second <= 59;
}

// "yyyy-mm-dd", optionally " hh:nn:ss"; or a time alone, which names a
// moment before today (the day count zero of a date-time value).
bool ReadMoment(std::string_view text, Moment& m) {
  m = Moment{0, 0, 0, 0, 0, 0};
  if (text.find('-') == std::string_view::npos) {
    m.year = 1899, m.month = 12, m.day = 30;
    return ReadTime(text, 0, m);
  }
  size_t at = 0;
  if (!ReadNumber(text, at, 4, m.year) || at != 4 || !Expect(text, at, '-') ||
      !ReadNumber(text, at, 2, m.month) || !Expect(text, at, '-') ||
      !ReadNumber(text, at, 2, m.day))
    return false;
  if (m.year < 1 || m.month < 1 || m.month > 12 || m.day < 1 ||
      m.day > DaysInMonth(m.year, m.month))
    return false;
  if (at == text.size()) return true;
  if (!Expect(text, at, ' ')) return false;
  return ReadTime(text, at, m);
}

bool Before(const Moment& a, const Moment& b) {
  const int ka[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int kb[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  return std::lexicographical_compare(ka, ka + 6, kb, kb + 6);
}

// Notes for a checked file (nothing is noted during a send). Texts are
// quoted as the field holds them, as UTF-8.
bool Noting(const HostField& field) { return field.notes != nullptr; }

std::string Quoted(const HostField& field) {
  return "\"" + platform::Utf16ToUtf8(field.Trimmed().ToUtf16()) + "\"";
}

void NoteNumber(const HostField& field, std::string_view text, bool read, bool in_range,
                const std::string& range) {
  if (!Noting(field) || text.empty()) return;
  if (!read) {
    NoteField(field, LineNoteKind::NotANumber, Quoted(field) + " is not a whole number; 0 is sent");
  } else if (!in_range) {
    NoteField(field, LineNoteKind::OutOfRange,
              Quoted(field) + " is outside " + range + "; " +
                  (range == "0..255" ? "0 is sent" : "only its low bits are sent"));
  }
}

}  // namespace

uint32_t IntegerCodec(const HostField& field) {
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  std::optional<int64_t> v = ParseInt64(text);
  if (Noting(field)) {
    NoteNumber(field, text, v.has_value(),
               v && *v >= std::numeric_limits<int32_t>::min() &&
                   *v <= std::numeric_limits<uint32_t>::max(),
               "-2147483648..4294967295");
  }
  return v ? static_cast<uint32_t>(static_cast<uint64_t>(*v)) : 0;
}

uint16_t ShortCodec(const HostField& field) {
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  std::optional<int32_t> v = ParseInt32(text);
  if (Noting(field)) {
    const bool read = v.has_value() || ParseInt64(text).has_value();
    NoteNumber(field, text, read, v && *v >= -32768 && *v <= 65535, "-32768..65535");
  }
  return v ? static_cast<uint16_t>(static_cast<uint32_t>(*v)) : 0;
}

uint8_t ByteCodec(const HostField& field) {
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  std::optional<int32_t> v = ParseInt32(text);
  if (Noting(field)) {
    const bool read = v.has_value() || ParseInt64(text).has_value();
    NoteNumber(field, text, read, v && *v >= 0 && *v <= 255, "0..255");
  }
  return v && *v >= 0 && *v <= 255 ? static_cast<uint8_t>(*v) : 0;
}

uint8_t LowByteCodec(const HostField& field, bool is_signed) {
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  const std::optional<int64_t> v = ParseInt64(text);
  const uint8_t stored = v ? static_cast<uint8_t>(static_cast<uint64_t>(*v)) : 0;
  if (Noting(field) && !text.empty()) {
    // As for the wider fields: every value whose bit pattern the byte holds
    // (-128 to 255) is sent as written, whichever way it reads back.
    if (!v) {
      NoteField(field, LineNoteKind::NotANumber,
                Quoted(field) + " is not a whole number; 0 is sent");
    } else if (*v < std::numeric_limits<int8_t>::min() ||
               *v > std::numeric_limits<uint8_t>::max()) {
      const int read_back = is_signed ? static_cast<int8_t>(stored) : stored;
      NoteField(field, LineNoteKind::OutOfRange,
                Quoted(field) + " is outside -128..255; only its low 8 bits are sent, which " +
                    "read back as " + std::to_string(read_back));
    }
  }
  return stored;
}

uint8_t FlagCodec(const HostField& field) {
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  if (Noting(field) && !text.empty() && text != "0" && text != "1") {
    NoteField(field, LineNoteKind::NotAFlag, Quoted(field) + " is neither 0 nor 1; 0 is sent");
  }
  return text == "1" ? 1 : 0;
}

uint32_t DecimalCodec(const HostField& field, int decimals) {
  if (decimals < 0 || decimals > kMaxPriceDecimals) return 0;
  const AsciiText ascii(field);
  const std::string_view text = ascii.View();
  std::optional<double> number = ParseDecimal(text);
  if (!number) {
    if (Noting(field) && !text.empty()) {
      NoteField(field, LineNoteKind::NotANumber, Quoted(field) + " is not a number; 0 is sent");
    }
    return 0;
  }
  if (Noting(field)) {
    const size_t point = text.find('.');
    const size_t places = point == std::string::npos ? 0 : text.size() - point - 1;
    if (places > static_cast<size_t>(decimals) &&
        text.find_first_not_of('0', point + 1 + decimals) != std::string::npos) {
      NoteField(field, LineNoteKind::Rounded,
                Quoted(field) + " has more than " + std::to_string(decimals) +
                    " decimal places; it is rounded");
    }
  }
  // Each product is rounded to double on its own; the 0.005 then makes a
  // fraction of the last place above half a hundredth of it round up.
  // The volatiles keep every step in double where the FPU holds more bits.
  volatile double value = *number;
  for (int i = 0; i < decimals; ++i) value = value * 10.0;
  volatile double lowered = value - 0.005;
  double rounded = std::ceil(lowered);
  // A number whose scaled value leaves the 64-bit range has no low 32 bits
  // to store; it reads as no number.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
    if (Noting(field)) {
      NoteField(field, LineNoteKind::OutOfRange, Quoted(field) + " is far too large; 0 is sent");
    }
    return 0;
  }
  if (Noting(field) && !(rounded >= -2147483648.0 && rounded <= 4294967295.0)) {
    NoteField(field, LineNoteKind::OutOfRange,
              Quoted(field) + " does not fit the field; only its low bits are sent");
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(rounded)));
}

PackedDateTime DateTimeCodec(const HostField& field, const platform::LocalDateTime& now) {
  Moment value{now.year, now.month, now.day, now.hour, now.minute, now.second};
  const AsciiText text(field);
  Moment read{};
  if (!text.View().empty() && ReadMoment(text.View(), read)) {
    value = read;
  } else if (!text.View().empty() && Noting(field)) {
    NoteField(field, LineNoteKind::NotADate,
              Quoted(field) + " is not a date (yyyy-mm-dd hh:nn:ss); the current time is sent");
  }
  const Moment today{now.year, now.month, now.day, 0, 0, 0};
  if (Before(value, today)) {
    // A time alone names the day count zero: it always becomes today.
    if (Noting(field) && text.View().find('-') != std::string_view::npos) {
      NoteField(field, LineNoteKind::DateMoved,
                Quoted(field) + " lies before today; today 00:00:00 is sent");
    }
    value = today;
  }
  return PackedDateTime{static_cast<uint8_t>(value.year % 100), static_cast<uint8_t>(value.month),
                        static_cast<uint8_t>(value.day),        static_cast<uint8_t>(value.hour),
                        static_cast<uint8_t>(value.minute),     static_cast<uint8_t>(value.second)};
}

namespace {

// A text whose code page conversion loses something: UTF-16 characters the
// code page lacks, or 8-bit sequences it does not define.
void NoteConversion(const HostField& trimmed) {
  const std::string code_page =
      trimmed.code_page != nullptr ? trimmed.code_page->CodePageName() : std::string("ASCII");
  // The field's text converted there and back, through the field's own
  // conversions.
  HostField there = trimmed;
  if (trimmed.mode == TextMode::Utf16) {
    const std::string ansi = trimmed.ToAnsi();
    there.mode = TextMode::Ansi;
    there.bytes = ansi;
    if (there.ToUtf16() != trimmed.units) {
      NoteField(trimmed, LineNoteKind::CharactersLacked,
                Quoted(trimmed) + " has characters the code page " + code_page +
                    " lacks; each becomes \"?\"");
    }
  } else {
    const std::u16string units = trimmed.ToUtf16();
    there.mode = TextMode::Utf16;
    there.units = units;
    if (there.ToAnsi() != trimmed.bytes) {
      NoteField(
          trimmed, LineNoteKind::InvalidBytes,
          "the field holds bytes that are not valid " + code_page + " text; each becomes U+FFFD");
    }
  }
}

void NoteCut(const HostField& field, size_t length, size_t limit, const char* unit) {
  NoteField(field, LineNoteKind::TextCut,
            Quoted(field) + " has " + std::to_string(length) + " " + unit + ", the field " +
                std::to_string(limit) + "; it is cut");
}

}  // namespace

std::string AnsiTextCodec(const HostField& field, size_t width) {
  const HostField trimmed = field.Trimmed();
  std::string text = trimmed.ToAnsi();
  if (Noting(field)) {
    NoteConversion(trimmed);
    if (text.size() > width) NoteCut(field, text.size(), width, "bytes");
  }
  if (text.size() > width) text.resize(width);
  return text;
}

std::string AnsiUntrimmedTextCodec(const HostField& field, size_t width) {
  std::string text = field.ToAnsi();
  if (Noting(field)) {
    NoteConversion(field);
    if (text.size() > width) NoteCut(field, text.size(), width, "bytes");
  }
  if (text.size() > width) text.resize(width);
  return text;
}

std::u16string Utf16TextCodec(const HostField& field, size_t width) {
  const HostField trimmed = field.Trimmed();
  std::u16string text = trimmed.ToUtf16();
  if (Noting(field)) {
    if (trimmed.mode == TextMode::Ansi) NoteConversion(trimmed);
    if (text.size() > width / 2) NoteCut(field, text.size(), width / 2, "characters");
  }
  if (text.size() > width / 2) text.resize(width / 2);
  return text;
}

void StoreInteger(uint8_t* record, size_t offset, const HostField& field) {
  PutU32Le(record + offset, IntegerCodec(field));
}

void StoreShort(uint8_t* record, size_t offset, const HostField& field) {
  PutU16Le(record + offset, ShortCodec(field));
}

void StoreByte(uint8_t* record, size_t offset, const HostField& field) {
  record[offset] = ByteCodec(field);
}

void StoreFlag(uint8_t* record, size_t offset, const HostField& field) {
  record[offset] = FlagCodec(field);
}

void StoreDecimal(uint8_t* record, size_t offset, const HostField& field, int decimals) {
  PutU32Le(record + offset, DecimalCodec(field, decimals));
}

void StoreDateTime(uint8_t* record, size_t offset, const HostField& field,
                   const platform::LocalDateTime& now) {
  PackedDateTime packed = DateTimeCodec(field, now);
  std::memcpy(record + offset, packed.data(), packed.size());
}

void StoreAnsiText(uint8_t* record, size_t offset, size_t width, const HostField& field) {
  StoreAnsiBytes(record, offset, width, AnsiTextCodec(field, width));
}

void StoreUtf16Text(uint8_t* record, size_t offset, size_t width, const HostField& field) {
  StoreUtf16Units(record, offset, width, Utf16TextCodec(field, width));
}

void StoreAnsiBytes(uint8_t* record, size_t offset, size_t width, std::string_view text) {
  size_t n = std::min(width, text.size());
  if (n > 0) std::memcpy(record + offset, text.data(), n);
}

void StoreUtf16Units(uint8_t* record, size_t offset, size_t width, std::u16string_view text) {
  size_t n = std::min(width / 2, text.size());
  for (size_t i = 0; i < n; ++i) PutU16Le(record + offset + 2 * i, text[i]);
}

void StorePreparedUtf16(uint8_t* record, size_t offset, size_t width, const HostField& field,
                        std::u16string_view text) {
  if (Noting(field)) {
    if (field.mode == TextMode::Ansi) NoteConversion(field);
    if (text.size() > width / 2) NoteCut(field, text.size(), width / 2, "characters");
  }
  StoreUtf16Units(record, offset, width, text);
}

}  // namespace veltrax::records
