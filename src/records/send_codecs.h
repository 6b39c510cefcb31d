// Send codecs: a field of a host data line (either mode) to the value stored
// in a binary record. Every codec trims its field first; a field a codec
// cannot read gives the codec's default (0, or now for the date-time codec).
// The Store* forms write the value little-endian at record + offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_date_time.h"
#include "records/host_data_file.h"

namespace veltrax::records {

// Decimal places of every decimal field, in both directions.
inline constexpr int kPriceDecimals = 2;
// Widest d the decimal codec accepts; any other d stores 0.
inline constexpr int kMaxPriceDecimals = 5;
inline constexpr size_t kPackedDateTimeSize = 6;
using PackedDateTime = std::array<uint8_t, kPackedDateTimeSize>;

// Low 32 bits of the text read as a signed 64-bit integer (so 4294967295 and
// -1 are both all bits set); 0 when it is not one (12abc, 1.5, 4294967296
// gives 0 too, its low bits being zero).
uint32_t IntegerCodec(const HostField& field);
// Low 16 bits of the text read as a signed 32-bit integer; else 0.
uint16_t ShortCodec(const HostField& field);
// The integer when it lies in 0..255; else 0.
uint8_t ByteCodec(const HostField& field);
// The low 8 bits of the integer codec's value (300 gives 44, 256 gives 0),
// for the one-byte fields that keep them instead of taking the byte codec.
// A checked file has every value outside -128..255 noted, with what it
// reads back as: -128..127 when is_signed, else 0..255.
uint8_t LowByteCodec(const HostField& field, bool is_signed);
// 1 when the text is exactly "1"; else 0.
uint8_t FlagCodec(const HostField& field);
// The text as a decimal number with a full stop as separator (on every
// machine), times 10^decimals in double, minus 0.005, rounded toward +inf;
// the low 32 bits. 0 when it is not a number or decimals lies outside 0..5.
uint32_t DecimalCodec(const HostField& field, int decimals = kPriceDecimals);
// Starts from now; "yyyy-mm-dd" with an optional
// " hh:nn:ss" replaces it; a moment before today 00:00:00 becomes today
// 00:00:00. Bytes: year mod 100, month, day, hour, minute, second.
PackedDateTime DateTimeCodec(const HostField& field, const platform::LocalDateTime& now);
// The trimmed text in the system code page (converted in UTF-16 mode), cut
// to width bytes (a cut may split a two-byte character).
std::string AnsiTextCodec(const HostField& field, size_t width);
// The text as it stands, not trimmed (converted in UTF-16 mode), cut to
// width bytes: for the tables that keep a field's blanks.
std::string AnsiUntrimmedTextCodec(const HostField& field, size_t width);
// The trimmed text in UTF-16 (converted in 8-bit mode), cut to width / 2
// units (a cut may split a surrogate pair).
std::u16string Utf16TextCodec(const HostField& field, size_t width);

void StoreInteger(uint8_t* record, size_t offset, const HostField& field);
void StoreShort(uint8_t* record, size_t offset, const HostField& field);
void StoreByte(uint8_t* record, size_t offset, const HostField& field);
void StoreFlag(uint8_t* record, size_t offset, const HostField& field);
void StoreDecimal(uint8_t* record, size_t offset, const HostField& field,
                  int decimals = kPriceDecimals);
void StoreDateTime(uint8_t* record, size_t offset, const HostField& field,
                   const platform::LocalDateTime& now);
void StoreAnsiText(uint8_t* record, size_t offset, size_t width, const HostField& field);
void StoreUtf16Text(uint8_t* record, size_t offset, size_t width, const HostField& field);

// For texts a table prepares itself (escape marks replaced): the first width
// bytes (width / 2 units, little-endian) of text; the rest of the field is
// left as it is (zero in a fresh record).
void StoreAnsiBytes(uint8_t* record, size_t offset, size_t width, std::string_view text);
void StoreUtf16Units(uint8_t* record, size_t offset, size_t width, std::u16string_view text);
// StoreUtf16Units for a text prepared from field, whose cut, and whose bytes
// the code page does not define (8-bit mode), a checked file has noted.
void StorePreparedUtf16(uint8_t* record, size_t offset, size_t width, const HostField& field,
                        std::u16string_view text);

}  // namespace veltrax::records
