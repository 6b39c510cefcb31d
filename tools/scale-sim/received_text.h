// The simulator's own reading of how a receive writes a record's fields as
// text: numbers, decimals, date-times, flags, texts, and the marks that keep
// a column and a line whole. Written from the host files' writer rules, apart
// from the library's writers, so that what a receive writes can be held to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace veltrax::sim {

// The day a receive runs on: what an invalid date-time is written as.
struct Day {
  int year = 2000, month = 1, day = 1;
};

// 8-bit text of the host's code page to UTF-16. Without one, ASCII only:
// each other byte becomes U+FFFD.
using Decode8Bit = std::function<std::u16string(const std::string& bytes)>;

// Fields are little-endian; the caller makes sure their bytes are there.
// Decimal digits with a minus sign ahead of a negative value; width 1, 2 or 4.
std::u16string NumberText(const uint8_t* field, size_t width, bool is_signed);
// The 4 bytes as unsigned hundredths: 1234 -> "12.34", 5 -> "0.05".
std::u16string HundredthsText(const uint8_t* field);
// A signed value kept in ten-thousandths: 123456 -> "12.3456", -50 -> "-0.0050".
std::u16string TenThousandthsText(int32_t value);
// The packed date-time (six signed bytes: year - 2000, month, day, hour,
// minute, second) as "yyyy-mm-dd hh:nn:ss"; an invalid one is today at
// 00:00:00.
std::u16string DateTimeText(const uint8_t* field, const Day& today);
// "1" for the byte 1, else "0".
std::u16string FlagText(const uint8_t* field);
// width / 2 UTF-16 units, or width bytes of 8-bit text, without the codes
// 0 to 32 at either end (the zero fill among them); inner ones stay.
std::u16string Utf16FieldText(const uint8_t* field, size_t width);
std::u16string EightBitFieldText(const uint8_t* field, size_t width, const Decode8Bit& decode);
// Every comma as "[<2C>]" and, with line_feeds, every line feed as "[<br>]".
std::u16string WithMarks(const std::u16string& text, bool line_feeds);
// The line as a host's file takes it: every line break (CR LF, LF, a lone
// CR) as one "[<br>]", every unpaired surrogate as U+FFFD.
std::u16string OneLine(const std::u16string& line);

}  // namespace veltrax::sim
