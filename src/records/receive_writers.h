// Receive writers: a field of a record a scale returned to the text of one
// column of a received line (UTF-16). Fields are read little-endian, byte by
// byte; the caller makes sure the field's bytes lie inside the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/env.h"
#include "platform/local_date_time.h"

namespace veltrax::records {

// Decimal digits, a minus sign ahead of a negative value, nothing else.
// width is 1, 2 or 4; is_signed says how the bytes are taken.
std::u16string WriteInteger(const uint8_t* field, size_t width, bool is_signed = true);
std::u16string WriteSigned(int64_t value);
std::u16string WriteUnsigned(uint64_t value);
// "1" when the byte is exactly 1, "0" otherwise.
std::u16string WriteFlag(const uint8_t* field);
// The 4 bytes taken as unsigned, divided by 100, with exactly two decimals
// and a full stop: 1234 -> 12.34, all bits set -> 42949672.95.
std::u16string WriteDecimal(const uint8_t* field);
// The 6 bytes read as signed: 2000 + byte 0, month, day, hour, minute,
// second, as "yyyy-mm-dd hh:nn:ss"; an invalid date or time gives today's
// date at 00:00:00.
std::u16string WriteDateTime(const uint8_t* field, const platform::LocalDateTime& today);
// All width bytes trimmed (code 32 or lower at both ends, which drops the
// zero fill) and converted from code_page's code page (ASCII only when
// null). Inner zeros stay.
std::u16string ReadAnsiField(const uint8_t* field, size_t width, platform::Env* code_page);
// width / 2 UTF-16LE units, trimmed the same way. Inner zeros stay.
std::u16string ReadUtf16Field(const uint8_t* field, size_t width);

}  // namespace veltrax::records
